/*
 * Loads the peer key from a file of hex digits. The file is opened and checked through one
 * descriptor: it must be a regular file, owned by this process's effective account, with no group
 * or other bits, and within the size limit. It is then read in full, decoded and checked for size.
 * The text and the decoded bytes are wiped with OPENSSL_cleanse once used or refused, and PeerKey
 * wipes its own bytes when destroyed.
 */
#include "server/host/PeerKey.h"

#include <openssl/crypto.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace kv::host {
namespace {

// Room for the longest key's digits and some blanks; a larger file is not a key file.
constexpr std::size_t kMaxFileBytes = 2 * PeerKey::kMaxBytes + 64;

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& why)
{
    throw EHostSettings("Archivo de clave de servidores no válido: " + path.string() + " (" + why + ")");
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Drops the blanks around the text but fails on a blank between digits; e.g. " 0a1B\n" gives 0x0A
// 0x1B. An empty text gives zero bytes, which the size check refuses later.
std::optional<std::vector<std::uint8_t>> decodeHex(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            OPENSSL_cleanse(bytes.data(), bytes.size());
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

// The file's bytes, checked on the descriptor that reads them, so a file swapped after the check
// is never the one read.
std::string readPrivateFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) refuse(path, std::strerror(errno));
    struct stat facts {};
    std::string content;
    try {
        if (::fstat(fd, &facts) != 0) refuse(path, std::strerror(errno));
        if (!S_ISREG(facts.st_mode)) refuse(path, "no es un archivo");
        if (facts.st_uid != ::geteuid()) refuse(path, "pertenece a otra cuenta");
        // Any bit in 077 refuses the file: 0600 and 0400 pass, 0640 does not.
        if ((facts.st_mode & 077) != 0) refuse(path, "el grupo u otros pueden leerlo o escribirlo; se espera el modo 0600 o 0400");
        if (static_cast<std::size_t>(facts.st_size) > kMaxFileBytes) refuse(path, "demasiado grande");
        // The buffer is one byte past the limit, so a file that grew after fstat is caught by the
        // read count instead of being cut short.
        content.resize(kMaxFileBytes + 1);
        std::size_t used = 0;
        for (;;) {
            const ssize_t n = ::read(fd, content.data() + used, content.size() - used);
            // A read interrupted by a signal is retried, not treated as a failure.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) refuse(path, std::strerror(errno));
            if (n == 0) break;
            used += static_cast<std::size_t>(n);
            if (used > kMaxFileBytes) refuse(path, "demasiado grande");
        }
        content.resize(used);
    } catch (...) {
        OPENSSL_cleanse(content.data(), content.size());
        ::close(fd);
        throw;
    }
    ::close(fd);
    return content;
}

} // namespace

PeerKey PeerKey::fromFile(const std::filesystem::path& path)
{
    std::string content = readPrivateFile(path);
    std::optional<std::vector<std::uint8_t>> bytes = decodeHex(content);
    // The text is wiped as soon as it is decoded, before any refusal can leave it behind.
    OPENSSL_cleanse(content.data(), content.size());
    if (!bytes) refuse(path, "se espera una línea de dígitos hexadecimales");
    if (bytes->size() < kMinBytes || bytes->size() > kMaxBytes) {
        OPENSSL_cleanse(bytes->data(), bytes->size());
        refuse(path, "la clave ha de tener de " + std::to_string(kMinBytes) + " a " + std::to_string(kMaxBytes) + " bytes");
    }
    return PeerKey(std::move(*bytes));
}

PeerKey::PeerKey(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes))
{
    // The constructor checks only the lower bound; fromFile enforces the upper one.
    if (bytes_.size() < kMinBytes) {
        OPENSSL_cleanse(bytes_.data(), bytes_.size());
        throw EHostSettings("La clave de servidores ha de tener al menos " + std::to_string(kMinBytes) + " bytes");
    }
}

PeerKey::~PeerKey()
{
    if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

} // namespace kv::host
