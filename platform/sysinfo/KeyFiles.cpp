/*
 * Reads and validates deployment key files on a POSIX system. CheckOwnerOnlyKeyFile refuses a
 * missing or non-regular file, any group or other permission bits, and an owner other than the
 * effective user or root. ReadChannelKey runs that check first and then parses the file's hex text
 * into 32 bytes. It wipes the text, and on failure the partial key as well.
 */
#include "platform/sysinfo/KeyFiles.h"

#include <openssl/crypto.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::sysinfo {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

void CheckOwnerOnlyKeyFile(const std::filesystem::path& file, const char* what)
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw EKeyFileError("No se encuentra el archivo de " + std::string(what) + " \"" + file.string() + "\"");
    // Mask 077 covers every group and other bit: modes 600 and 400 pass, 640 fails.
    if ((info.st_mode & 077) != 0)
        throw EKeyFileError("El archivo de " + std::string(what) + " \"" + file.string() +
                            "\" es accesible para otros usuarios (debe tener permisos 600)");
    // Another account that owns the file may change it at will, whatever its mode says now.
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        throw EKeyFileError("El archivo de " + std::string(what) + " \"" + file.string() + "\" pertenece a otra cuenta");
}

ChannelKey ReadChannelKey(const std::filesystem::path& file)
{
    CheckOwnerOnlyKeyFile(file, "clave del canal");
    std::ifstream in(file, std::ios::binary);
    std::string text;
    char c;
    // A key file is tiny: anything past a few hundred bytes is not a key.
    while (text.size() < 512 && in.get(c)) text += c;
    // If a 513th byte can still be read, the file is refused as too long; a file of exactly 512
    // bytes goes on to parsing.
    const bool tooLong = in.get(c).good();

    ChannelKey key{};
    std::size_t digits = 0;
    bool bad = tooLong;
    for (char ch : text) {
        // Blanks are skipped anywhere in the text, including between digits.
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
        const int d = hexDigit(ch);
        // A 65th digit or any non-hex character ends parsing as bad.
        if (d < 0 || digits >= 64) { bad = true; break; }
        // Two digits fill one byte, high nibble first: the digits 3 and f give 0x3F.
        key[digits / 2] = static_cast<std::uint8_t>(key[digits / 2] << 4 | d);
        ++digits;
    }
    OPENSSL_cleanse(text.data(), text.size());
    // Fewer than 64 digits also fails, so a truncated key is never returned.
    if (bad || digits != 64) {
        OPENSSL_cleanse(key.data(), key.size());
        throw EKeyFileError("El archivo de clave del canal \"" + file.string() +
                            "\" no contiene una clave de 64 dígitos hexadecimales");
    }
    return key;
}

} // namespace kv::sysinfo
