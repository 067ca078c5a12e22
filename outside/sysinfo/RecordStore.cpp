/*
 * Maps installation keys and record kinds onto files under folder_ and reads or replaces each file
 * whole. Keys become folder names through EncodeKey, and DecodeKey accepts only that exact
 * encoding back, so Keys can list folders and skip any name EncodeKey would not produce. Reads go
 * through readFile, which caps the size and substitutes the root marker. Writes go through
 * writeFile, which replaces a file by rename. installationFolder checks the key before any path is
 * built from it.
 */
#include "outside/sysinfo/RecordStore.h"

#include "platform/sysinfo/NameValueList.h"
#include "runtime/os/Os.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace kv::sysinfo {

namespace {

// 1u << 20 is 1 MiB, the bound applied both when a record is read and when it is written.
constexpr std::uintmax_t kMaxRecordSize = 1u << 20;
constexpr std::size_t kMaxKeySize = 64;

std::string readFile(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // A missing or unreadable file reads as an empty record rather than an error, which is how
    // PlatformRecord and absent sections give "".
    if (error) return {};
    if (size > kMaxRecordSize) throw ESysInfoStoreError("Un registro del servicio es demasiado grande");
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto root = os::kovexRoot();
    const std::string marker = "%KOVEX_ROOT%";
    // Searching again from just after the inserted text keeps a root path that itself contains the
    // marker from being expanded again; with no root set, the marker is simply removed.
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        const std::string value = root ? root->string() : std::string();
        text.replace(at, marker.size(), value);
        at += value.size();
    }
    return text;
}

// Each write has its own temporary file (two writes of one record may run at once) and renames it
// over the record, so a reader sees the old record or the new one, never a mix. Errors name no
// path: their text goes back to the client.
void writeFile(const std::filesystem::path& file, const std::string& text)
{
    if (text.size() > kMaxRecordSize) throw ESysInfoStoreError("El registro es demasiado grande");
    constexpr const char* kNotWritten = "No fue posible guardar el registro";
    std::error_code error;
    // The error is ignored: if the folder cannot be made, mkstemp fails next and reports it.
    std::filesystem::create_directories(file.parent_path(), error);
    std::string temporary = file.string() + ".XXXXXX";
    // mkstemp replaces the XXXXXX in place with a unique suffix, so concurrent writers of one
    // record never share a temporary file.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw ESysInfoStoreError(kNotWritten);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // A write interrupted by a signal is retried; a zero or failed write leaves written short,
        // and whole is then false.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // The data is flushed with fsync before the rename, so the record's name is never given to a
    // file whose contents failed to reach the disk.
    const bool whole = written == text.size() && ::fsync(fd) == 0;
    // On any failure the temporary file is removed and the record keeps its previous contents.
    if (::close(fd) != 0 || !whole || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw ESysInfoStoreError(kNotWritten);
    }
}

std::string recordFile(bool server, int dataOption)
{
    const std::string base = server ? "server" : "client";
    // Option 0 is the whole record; for example, server with option 3 gives "server.3.txt".
    return dataOption == 0 ? base + ".txt" : base + "." + std::to_string(dataOption) + ".txt";
}

bool plainKeyByte(unsigned char c)
{
    // No ".": a key can never name "." or "..".
    return std::isalnum(c) || c == '_' || c == '-';
}

int upperHexDigit(char c)
{
    // Lower-case hex is deliberately not accepted, matching the digits EncodeKey writes.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void checkKey(const std::string& key)
{
    // The limit applies to the raw key; its encoded folder name can be three times longer, for
    // example 192 characters for 64 non-plain bytes.
    if (key.empty() || key.size() > kMaxKeySize)
        throw ESysInfoStoreError("La clave de instalación \"" + key.substr(0, kMaxKeySize) + "\" no es válida");
}

std::string strippedMarkers(std::string value)
{
    // Removes every occurrence of the three markers, each three characters long, so "<S>1"
    // compares as "1".
    for (const char* marker : {"<S>", "<B>", "<Y>"})
        for (auto at = value.find(marker); at != std::string::npos; at = value.find(marker, at)) value.erase(at, 3);
    return value;
}

} // namespace

std::string RecordStore::EncodeKey(const std::string& key)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (plainKeyByte(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high and low nibbles pick the two digits, so a space (0x20) becomes "%20".
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string RecordStore::DecodeKey(const std::string& name)
{
    std::string key;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            if (!plainKeyByte(static_cast<unsigned char>(name[i]))) return {};
            key += name[i];
            continue;
        }
        // Only what EncodeKey writes: upper-case digits, for a byte that is not written plain.
        // Anything else would give one key two folders.
        if (i + 2 >= name.size()) return {};
        const int high = upperHexDigit(name[i + 1]), low = upperHexDigit(name[i + 2]);
        // The decoded byte must be one EncodeKey would have escaped; otherwise two folder names
        // could decode to the same key.
        if (high < 0 || low < 0 || plainKeyByte(static_cast<unsigned char>(high * 16 + low))) return {};
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An empty folder name gives an empty key, which callers treat as invalid as well.
    return key;
}

std::filesystem::path RecordStore::installationFolder(const std::string& key) const
{
    checkKey(key);
    return folder_ / "installations" / EncodeKey(key);
}

std::string RecordStore::Keys(bool servers, int typeSystem) const
{
    std::vector<std::string> keys;
    std::error_code error;
    // With an error_code, a missing installations folder yields no keys instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "installations", error)) {
        const std::string key = DecodeKey(entry.path().filename().string());
        const auto file = entry.path() / recordFile(servers, 0);
        // Folders whose name does not decode, or that lack the kind of record asked for, are
        // skipped.
        if (key.empty() || !std::filesystem::is_regular_file(file)) continue;
        // Any other type, 2 included, skips the filter and lists every key; the record is read
        // only for a filtered request.
        if (typeSystem == 0 || typeSystem == 1) {
            const NameValueList record(readFile(file));
            if (strippedMarkers(record.Value("TipoSistema")) != std::to_string(typeSystem)) continue;
        }
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    std::string text;
    // Each key ends with CRLF, so an empty result means no installation matched.
    for (const auto& key : keys) text += key + "\r\n";
    return text;
}

std::string RecordStore::Record(const std::string& key, bool server, int dataOption) const
{
    const auto folder = installationFolder(key);
    // The whole record must exist even when a section is asked for; only then does a missing
    // section file give "".
    if (!std::filesystem::is_regular_file(folder / recordFile(server, 0)))
        throw ESysInfoStoreError("La instalación \"" + key + "\" no tiene registro de " +
                                 (server ? "servidor" : "cliente") + " en este equipo.");
    // An out-of-range option returns "" without touching the file system, so no negative or
    // three-digit number reaches the file name.
    if (dataOption < 0 || dataOption > 99) return {};
    return readFile(folder / recordFile(server, dataOption));
}

void RecordStore::WriteRecord(const std::string& key, bool server, const std::string& text) const
{
    // Only the option-0 file is written here; installationFolder rejects a bad key before any
    // directory is created.
    writeFile(installationFolder(key) / recordFile(server, 0), text);
}

std::string RecordStore::PlatformRecord(bool server) const
{
    return readFile(folder_ / (server ? "platform-server.txt" : "platform-client.txt"));
}

void RecordStore::WritePlatformRecord(bool server, const std::string& text) const
{
    writeFile(folder_ / (server ? "platform-server.txt" : "platform-client.txt"), text);
}

} // namespace kv::sysinfo
