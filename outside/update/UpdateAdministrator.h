#pragma once
// The stand-in for the update administrator, a program outside the system: it puts a program file
// in place from a local source folder and starts it. The source folder (KOVEX_UPDATE_SOURCE) holds
// the program files and "manifest.sha256", the output of sha256sum: one line per file, 64 hex
// digits, two blanks (or a blank and "*"), the file name. A file is copied only when the manifest
// lists it and its SHA-256 matches; the copy lands in the program folder (KOVEX_UPDATE_TARGET, or
// the folder of the running program) through a temporary file and a rename, and is then started
// with the command line given, in the program folder. Every request is logged, one line each, in
// an owner-only log (KOVEX_UPDATE_LOG, or "Actualizacion/UpdateAdministrator.log" in the machine's
// common data folder).

#include <filesystem>
#include <string>
#include <vector>

namespace kv::update {

struct UpdateSettings {
    std::filesystem::path sourceFolder;   // empty: nothing can be updated
    std::filesystem::path targetFolder;
    std::filesystem::path logFile;

    static UpdateSettings FromEnvironment();
};

class UpdateAdministrator {
public:
    explicit UpdateAdministrator(UpdateSettings settings) : settings_(std::move(settings)) {}

    // The object's method: `fileName` without folder, its command line, the launcher's flag and the
    // installation. True when the program was put in place and started.
    bool ActualizarEjecutable(const std::string& fileName, const std::string& commandLine, bool flag,
                              const std::string& installationId);
    // The program's request: kind ("EjecutableCliente" for the launcher's own update), the file and
    // the further arguments, each handed to the started program as one argument. A file named with
    // its (absolute, existing) folder is put in place there, as the launcher names itself.
    bool RunRequest(const std::string& kind, const std::string& fileName, const std::vector<std::string>& arguments);

    const UpdateSettings& Settings() const noexcept { return settings_; }

private:
    // A program started for an installation finds it in its environment, as when the launcher
    // starts it itself.
    bool updateAndStart(const std::string& fileName, const std::filesystem::path& targetFolder,
                        const std::string& commandLine, const std::string& installationId = {});
    void log(const std::string& line) const;

    UpdateSettings settings_;
};

// The SHA-256 of a file in lower-case hex; "" when it cannot be read.
std::string FileSha256(const std::filesystem::path& file);
// The digest the manifest lists for `fileName` (exact name); "" when none.
std::string ManifestDigest(const std::filesystem::path& manifest, const std::string& fileName);

} // namespace kv::update
