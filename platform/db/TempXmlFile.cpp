/*
 * Makes random GUID texts and reserves unique temporary file names for persisted recordsets.
 * GetTempXMLFileName makes sure the temporary folder exists, then tries up to eight GUID-based
 * names, creating each one exclusively so that the name already belongs to the caller when it is
 * returned.
 */
#include "platform/db/TempXmlFile.h"

#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"
#include "runtime/os/Os.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kv {

std::string NewGuidText()
{
    std::array<std::uint8_t, 16> b{};
    randomSource().fill(b.data(), b.size());
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);   // version 4: random
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);   // the RFC 4122 variant
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "{";
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups of digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[b[i] >> 4];
        text += digits[b[i] & 15];
    }
    text += '}';
    return text;
}

std::string GetTempXMLFileName()
{
    namespace fs = std::filesystem;
    const fs::path folder = os::knownFolder(os::KnownFolder::Temp);
    std::error_code ec;
    // A failure here is not thrown; it shows up as the error of the open below.
    fs::create_directories(folder, ec);
    // A clash of two random GUIDs is next to impossible; a few tries only guard against a name
    // someone planted on purpose.
    int lastError = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const fs::path path = folder / ("XML" + NewGuidText() + ".Xml");
        // O_EXCL fails with EEXIST when the name exists and O_NOFOLLOW refuses a symbolic link at
        // the path, so only a file this call created is handed out.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path.string();
        }
        lastError = errno;
        // Any error other than a taken name would not change with a new name, so it ends the loop
        // and is reported.
        if (lastError != EEXIST) break;
    }
    throw EFCreateError("Cannot create a temporary file in " + folder.string() + ": " + std::strerror(lastError));
}

} // namespace kv
