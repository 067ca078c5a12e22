/*
 * Decodes one UTF-8 sequence at a time and encodes one code point at a time. The decoder checks
 * the well-formed byte ranges as it reads, and the encoder picks the length from the value.
 */
#include "runtime/text/Utf8.h"

namespace kv::text::detail {

char32_t decodeUtf8(std::string_view s, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // pos must be below s.size(), because the lead byte is read without a check.
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length;
    char32_t c;
    unsigned char low = 0x80, high = 0xBF;   // the range allowed for the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;          // overlong
        else if (lead == 0xED)
            high = 0x9F;         // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;          // overlong
        else if (lead == 0xF4)
            high = 0x8F;         // above U+10FFFF
    } else {
        // Continuation bytes 0x80..0xBF, the overlong leads 0xC0 and 0xC1, and leads from 0xF5 up
        // each consume exactly one byte.
        ++pos;
        return invalidSequence;
    }
    std::size_t i = pos + 1;
    for (int k = 1; k < length; ++k, ++i) {
        // On a bad or missing byte, pos stops at that byte rather than past it, so "\xe2\x82x"
        // yields one invalidSequence and the next call decodes 'x'.
        if (i >= s.size() || byte(i) < low || byte(i) > high) {
            pos = i;
            return invalidSequence;
        }
        c = (c << 6) | (byte(i) & 0x3F);
        // Only the second byte has narrowed bounds; later continuation bytes take the full
        // 0x80..0xBF.
        low = 0x80;
        high = 0xBF;
    }
    pos = i;
    return c;
}

void appendUtf8(std::string& out, char32_t c)
{
    // U+20AC, for example, takes the three-byte form: 0xE2 0x82 0xAC.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace kv::text::detail
