/*
 * Converts identifiers between the 38-character braced text and 16 bytes. parseInto scans the text
 * once and reports its first problem as words; parse turns that into an exception, tryParse into
 * an empty optional. toString walks the same positions to write upper-case digits.
 */
#include "runtime/com/Guid.h"

#include "runtime/com/ComErrors.h"

namespace kv {
namespace {

// Offsets of the hyphens in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr bool isHyphenAt(std::size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; }

int hexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Empty when the text is well formed; otherwise what is wrong with it.
std::string parseInto(std::string_view text, std::array<std::uint8_t, 16>& bytes)
{
    if (text.empty())
        return "it is empty";
    // Braces are checked before the length, so a short text without braces reports the braces, not
    // its length.
    if (text.front() != '{' || text.back() != '}')
        return "it is not enclosed in braces";
    if (text.size() != Guid::kTextLength)
        return "it has " + std::to_string(text.size()) + " characters, not " +
               std::to_string(Guid::kTextLength);
    std::size_t byte = 0;
    // Walks positions 1 to 36, skipping the four hyphens and reading two digits at a time; once
    // length and hyphens are right, the 32 digits fill exactly 16 bytes.
    for (std::size_t i = 1; i + 1 < text.size();) {
        if (isHyphenAt(i)) {
            if (text[i] != '-')
                return "a hyphen is missing at position " + std::to_string(i + 1);
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return "it has a character that is not a hexadecimal digit at position " +
                   std::to_string(i + (high < 0 ? 1 : 2));
        // Each pair becomes one byte, high digit first, so "6C" stores 0x6C.
        bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return {};
}

} // namespace

Guid Guid::parse(std::string_view text)
{
    std::array<std::uint8_t, 16> bytes{};
    if (std::string problem = parseInto(text, bytes); !problem.empty())
        throw EOleSysError("Invalid class string: " + quotedForMessage(text) + " is not a GUID (" + problem + ")",
                           CO_E_CLASSSTRING);
    return Guid(bytes);
}

std::optional<Guid> Guid::tryParse(std::string_view text) noexcept
{
    std::array<std::uint8_t, 16> bytes{};
    try {
        if (parseInto(text, bytes).empty())
            return Guid(bytes);
    } catch (...) {   // only allocation can fail here
    }
    return std::nullopt;
}

std::string Guid::toString() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(kTextLength);
    text += '{';
    std::size_t byte = 0;
    for (std::size_t i = 1; i + 1 < kTextLength;) {
        if (isHyphenAt(i)) {
            text += '-';
            ++i;
            continue;
        }
        // The upper nibble selects the first digit: byte 0x3A writes '3' then 'A'.
        text += kDigits[bytes_[byte] >> 4];
        text += kDigits[bytes_[byte] & 0x0F];
        ++byte;
        i += 2;
    }
    text += '}';
    return text;
}

} // namespace kv

std::size_t std::hash<kv::Guid>::operator()(const kv::Guid& guid) const noexcept
{
    // FNV-1a over the 16 bytes: identifiers are random already, this only has to mix them.
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : guid.bytes())
        h = (h ^ b) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}
