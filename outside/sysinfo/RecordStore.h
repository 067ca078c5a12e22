#pragma once
// The installations of this machine as plain files, the store of the system-information service:
//
//   <folder>/platform-client.txt                  the platform's client record
//   <folder>/platform-server.txt                  the platform's server record
//   <folder>/installations/<key>/client.txt       an installation's client record (data option 0)
//   <folder>/installations/<key>/client.<n>.txt   section n of it (data options 1 to 4)
//   <folder>/installations/<key>/server.txt       its server record; server.<n>.txt its sections
//
// Records are name=value texts. <key> is the installation key with every byte other than a letter,
// a digit, "_" or "-" written as "%" and two upper-case hexadecimal digits ("DEMO01/001" is
// "DEMO01%2F001"); a folder name written any other way ("%2D", "%2f") is no key. The text "%KOVEX_ROOT%" in a record stands for the service's KOVEX_ROOT.
// Files are read on every request, so an edited record is served at once; writes are atomic (each
// through its own temporary file, mode 600) and error texts name no path.

#include "runtime/core/Exceptions.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kv::sysinfo {

KV_EXCEPTION_CLASS(ESysInfoStoreError, Exception);

class RecordStore {
public:
    explicit RecordStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& folder() const { return folder_; }

    // Keys with a client (or server) record, sorted, one per line; type 2 lists all, 0 and 1 those
    // whose "TipoSistema" is that number.
    std::string Keys(bool servers, int typeSystem) const;
    // The record, or section `dataOption` of it ("" when the section has no file). Raises
    // ESysInfoStoreError for an installation without that record.
    std::string Record(const std::string& key, bool server, int dataOption) const;
    void WriteRecord(const std::string& key, bool server, const std::string& text) const;
    std::string PlatformRecord(bool server) const;   // "" when absent
    void WritePlatformRecord(bool server, const std::string& text) const;

    static std::string EncodeKey(const std::string& key);
    static std::string DecodeKey(const std::string& folderName);   // "" when not a valid encoding

private:
    std::filesystem::path installationFolder(const std::string& key) const;
    std::filesystem::path folder_;
};

} // namespace kv::sysinfo
