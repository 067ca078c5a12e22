/*
 * Carries out update requests: a request names a program file, which is checked against the
 * SHA-256 the source folder's manifest lists for it, copied into a program folder through a
 * temporary name and a rename, and started there. RunRequest (the command-line path) and
 * ActualizarEjecutable (the object's method) each log the request and then hand over to
 * updateAndStart. updateAndStart checks the name, compares digests, copies and starts, in that
 * order, and stops at the first refusal. Settings are fixed when the administrator is built and
 * only read afterwards. Each call to log opens, locks, appends to and closes the log file on its
 * own.
 */
#include "outside/update/UpdateAdministrator.h"

#include "platform/app/TKvApplication.h"
#include "platform/db/HexText.h"
#include "runtime/os/Os.h"
#include "runtime/os/ShellExecute.h"
#include "runtime/text/Text.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>

namespace kv::update {

namespace {

namespace fs = std::filesystem;

// Manifests larger than this are not read at all, so ManifestDigest finds no digest for any file
// listed in them.
constexpr std::uintmax_t maxManifestBytes = 1024 * 1024;

// Keeps writing until the whole text is out, because write may take fewer bytes than asked. An
// interrupted call is retried. An error or a zero-byte write gives false, possibly with part of
// the text already written.
bool writeAll(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A file name the source may answer for: one level, nothing that climbs or hides.
bool isPlainFileName(const std::string& name)
{
    // Both separators are rejected, so "../fuera.exe" and its backslash form are refused alike. An
    // embedded NUL is rejected because the C file calls would cut the name short at it.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Wraps each argument in double quotes followed by a blank, e.g. {"1", ""} gives "\"1\" \"\" ", so
// an empty argument still shows up as a pair of quotes.
std::string quoted(const std::vector<std::string>& items)
{
    std::string line;
    for (const auto& item : items)
        line += "\"" + item + "\" ";
    return line;
}

bool copyThroughTemporary(const fs::path& from, const fs::path& to)
{
    // The temporary is a hidden sibling, e.g. ".ventas.exe.nuevo" next to ventas.exe. Keeping it
    // in the same folder lets the final rename replace the target in one step, so the target name
    // never shows a half-copied file.
    const fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".nuevo");
    std::error_code ec;
    // A temporary left over from an earlier run is removed first. An error here is ignored, since
    // the copy overwrites anyway.
    fs::remove(temporary, ec);
    if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec))
        return false;
    // rwxr-xr-x, so the copy can be started afterwards.
    fs::permissions(temporary, fs::perms(0755), ec);
    if (ec)
        return false;
    fs::rename(temporary, to, ec);
    if (ec)
        fs::remove(temporary, ec);
    return !ec;
}

} // namespace

UpdateSettings UpdateSettings::FromEnvironment()
{
    UpdateSettings settings;
    settings.sourceFolder = os::environmentVariable("KOVEX_UPDATE_SOURCE").value_or("");
    const std::string target = os::environmentVariable("KOVEX_UPDATE_TARGET").value_or("");
    // A missing or empty variable falls back to a default. No source stays empty, so every update
    // is refused. No target means the running program's own folder, and no log means the common
    // data folder's "Actualizacion" subfolder.
    settings.targetFolder = target.empty() ? os::executablePath().parent_path() : fs::path(target);
    const std::string log = os::environmentVariable("KOVEX_UPDATE_LOG").value_or("");
    settings.logFile = !log.empty() ? fs::path(log)
                                    : fs::path(TKvApplication::GetCommonDataFolder("Actualizacion")) /
                                          "UpdateAdministrator.log";
    return settings;
}

std::string FileSha256(const fs::path& file)
{
    // Any failure to open, digest or read gives "", which updateAndStart treats as a mismatch.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buffer[65536];
    // The last read usually stops at end of file with a partial block; gcount still feeds those
    // bytes in before the loop ends.
    while (in) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() > 0 && EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(in.gcount())) != 1)
            return {};
    }
    // bad() tells a read error apart from the normal end of file that also ends the loop.
    if (in.bad())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    // sha256sum writes lower case.
    return text::asciiLower(TextToHex(std::string_view(reinterpret_cast<const char*>(digest), length)));
}

std::string ManifestDigest(const fs::path& manifest, const std::string& fileName)
{
    std::error_code ec;
    // A missing manifest sets ec and also gives "".
    if (fs::file_size(manifest, ec) > maxManifestBytes || ec)
        return {};
    std::ifstream in(manifest, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.ends_with('\r'))
            line.pop_back();
        // A usable line holds 64 digest characters, a two-character separator and at least one
        // name character: 67 in all. The name starts at offset 66.
        if (line.size() < 67 || (line.compare(64, 2, "  ") != 0 && line.compare(64, 2, " *") != 0))
            continue;
        // Names must match exactly, case included, and the first matching line wins.
        if (line.substr(66) == fileName)
            return text::asciiLower(line.substr(0, 64));
    }
    return {};
}

bool UpdateAdministrator::ActualizarEjecutable(const std::string& fileName, const std::string& commandLine, bool flag,
                                               const std::string& installationId)
{
    // The flag is only logged; it does not affect the update.
    log("ActualizarEjecutable\t" + fileName + "\t" + commandLine + "\t" + (flag ? "1" : "0") + "\t" + installationId);
    return updateAndStart(fileName, settings_.targetFolder, commandLine, installationId);
}

bool UpdateAdministrator::RunRequest(const std::string& kind, const std::string& fileName,
                                     const std::vector<std::string>& arguments)
{
    log("Programa\t" + kind + "\t" + fileName + "\t" + quoted(arguments));
    // The launcher names itself with its folder: the update goes there. A folder must be absolute
    // and exist; the name alone is looked up in the source's manifest.
    std::string path = fileName;
    // Backslashes become slashes so that a path written with either separator splits into folder
    // and name.
    std::replace(path.begin(), path.end(), '\\', '/');
    const fs::path named(path);
    // A bare name goes to the configured program folder.
    if (!named.has_parent_path()) return updateAndStart(fileName, settings_.targetFolder, quoted(arguments));
    std::error_code ec;
    // A relative folder such as "lanzador/ventas.exe" is refused, and so is an absolute folder
    // that does not exist. Only the last component then goes on to the plain-name check.
    if (!named.is_absolute() || !fs::is_directory(named.parent_path(), ec)) {
        log("Rechazado\tcarpeta de programa inválida\t" + fileName);
        return false;
    }
    return updateAndStart(named.filename().string(), named.parent_path(), quoted(arguments));
}

bool UpdateAdministrator::updateAndStart(const std::string& fileName, const fs::path& targetFolder,
                                         const std::string& commandLine, const std::string& installationId)
{
    if (!isPlainFileName(fileName)) {
        log("Rechazado\tnombre de archivo inválido\t" + fileName);
        return false;
    }
    if (settings_.sourceFolder.empty()) {
        log("Rechazado\tsin carpeta de origen\t" + fileName);
        return false;
    }
    const fs::path source = settings_.sourceFolder / fileName;
    const std::string expected = ManifestDigest(settings_.sourceFolder / "manifest.sha256", fileName);
    const std::string actual = FileSha256(source);
    // An unlisted file gives an empty expected digest and is refused whatever its content. A
    // listed file changed after the manifest was written fails the comparison.
    if (expected.empty() || actual != expected) {
        log("Rechazado\t" + std::string(expected.empty() ? "no figura en el manifiesto" : "SHA-256 distinto") +
            "\t" + fileName);
        return false;
    }
    const fs::path target = targetFolder / fileName;
    if (!copyThroughTemporary(source, target)) {
        log("Fallo\tno se pudo copiar\t" + target.string());
        return false;
    }
    os::StartExtras extras;
    // RunRequest never passes an installation, so only the object's method puts KOVEX_INSTALLATION
    // in the started program's environment.
    if (!installationId.empty()) extras.environment.push_back("KOVEX_INSTALLATION=" + installationId);
    const auto code =
        os::ShellExecute(0, "open", target.string(), commandLine, targetFolder.string(), os::Show, extras);
    log("Iniciado\t" + target.string() + "\t" + std::to_string(code));
    // A code above 32 counts as started. The copy stays in place either way.
    return code > 32;
}

// One line per request, appended under a lock so that the object and the program can share the
// log; the values never add a line.
void UpdateAdministrator::log(const std::string& line) const
{
    std::error_code ec;
    // A folder that cannot be created makes open fail below, and the line is silently dropped.
    fs::create_directories(settings_.logFile.parent_path(), ec);
    // The 0600 mode applies only when the file is created; an existing log keeps its mode.
    const int fd = ::open(settings_.logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    // The lock is released by close. If the lock cannot be taken, the line is not written.
    if (::flock(fd, LOCK_EX) == 0)
        writeAll(fd, std::string(stamp) + "\t" + text::singleLine(line) + "\n");
    ::close(fd);
}

} // namespace kv::update
