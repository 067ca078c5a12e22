// Conversions between UTF-8 and the encodings that formats at the edges of the process name.

#include "runtime/text/Text.h"
#include "runtime/text/Utf8.h"

#include <array>

namespace kv::text {

using detail::appendUtf8;
using detail::decodeUtf8;
using detail::invalidSequence;

namespace {

constexpr char32_t replacement = 0xFFFD;

// Code points from U+10000 up are split into a surrogate pair of 10 bits each: U+1D11E less
// 0x10000 is 0xD11E, which gives 0xD834 and 0xDD1E.
void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

// The printable block 0x80..0x9F of Windows-1252. The five bytes the code page leaves undefined
// keep the C1 control of the same value, as the Windows conversion does, so every byte survives a
// round trip.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Latin-1 values outside 0x80..0x9F map to the byte of the same value. Otherwise the byte is 0x80
// plus the code point's index in cp1252High, so U+20AC gives 0x80 and U+0081 gives 0x81. Other
// code points, U+0080 among them, become '?'.
char toCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < cp1252High.size(); ++i)
        if (cp1252High[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // The byte count is an upper bound, since no UTF-8 sequence yields more UTF-16 units than it
    // has bytes.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = decodeUtf8(utf8, pos);
        appendUtf16(out, c == invalidSequence ? replacement : c);
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // A high surrogate is combined only when a low one follows it: 0xD834 0xDD1E gives 0x10000
        // + (0x34 << 10) + 0x11E = U+1D11E, and the loop then skips the low unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = replacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string utf8ToUtf16Le(std::string_view utf8)
{
    std::u16string units = utf8ToUtf16(utf8);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        // The low byte comes first, so 'A' gives 0x41 0x00.
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

std::string utf16LeToUtf8(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Each unit is built from two bytes, low then high; the bound i + 1 < size is what leaves a
    // lone last byte out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return utf16ToUtf8(units);
}

std::string utf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = decodeUtf8(utf8, pos);
        // invalidSequence is above 0xFF, so malformed bytes also become '?'.
        out += c <= 0xFF ? char(c) : '?';
    }
    return out;
}

std::string latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (char b : latin1)
        appendUtf8(out, static_cast<unsigned char>(b));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = decodeUtf8(utf8, pos);
        // Malformed sequences give '?', the same as unmapped characters.
        out += c == invalidSequence ? '?' : toCp1252(c);
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view cp1252)
{
    std::string out;
    out.reserve(cp1252.size());
    for (char b : cp1252) {
        auto byte = static_cast<unsigned char>(b);
        // Only 0x80..0x9F go through the table; every other byte is its own code point, as in
        // Latin-1.
        appendUtf8(out, byte >= 0x80 && byte <= 0x9F ? char32_t(cp1252High[byte - 0x80]) : char32_t(byte));
    }
    return out;
}

bool isValidUtf8(std::string_view s)
{
    // Stops at the first malformed sequence; an empty string counts as valid.
    for (std::size_t pos = 0; pos < s.size();)
        if (decodeUtf8(s, pos) == invalidSequence)
            return false;
    return true;
}

} // namespace kv::text
