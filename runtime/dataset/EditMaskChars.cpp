// Character rules of edit masks. The case changes are a fixed table rather than the locale's, so a
// mask gives the same text on every machine.

#include "runtime/dataset/EditMaskChars.h"

#include "runtime/text/Text.h"

namespace kv::dataset::maskchars {

namespace {

constexpr char32_t replacement = 0xFFFD;

// Length of the sequence a lead byte opens and the bits it carries; 0 for a byte that opens none.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The Spanish accented vowels, ü and ñ: in Latin-1 each capital is its small letter less 0x20.
bool isSpanishSmall(char32_t c)
{
    return c == U'á' || c == U'é' || c == U'í' || c == U'ó' || c == U'ú' || c == U'ü' || c == U'ñ';
}

bool isSpanishCapital(char32_t c) { return isSpanishSmall(c + 0x20); }

bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

} // namespace

std::u32string decode(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const int length = sequenceLength(lead);
        if (length == 1) {
            out += char32_t(lead);
            ++i;
            continue;
        }
        char32_t c = length == 0 ? 0 : char32_t(lead & (0xFF >> (length + 1)));
        int taken = 1;
        for (; length != 0 && taken < length && i + taken < s.size(); ++taken) {
            const auto next = static_cast<unsigned char>(s[i + taken]);
            if ((next & 0xC0) != 0x80)
                break;
            c = (c << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        const bool outside = (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
        if (length == 0 || taken < length || overlong || outside) {
            out += replacement;
            ++i;
        } else {
            out += c;
            i += std::size_t(length);
        }
    }
    return out;
}

std::string encode(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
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
    return out;
}

bool isLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    if (c == U'ª' || c == U'º' || isSpanishSmall(c) || isSpanishCapital(c))
        return true;
    if (c == replacement || c > 0x10FFFF)
        return false;
    // A cased letter is one that some case mapping changes; the tables are the project's own.
    if (text::foldChar(c) != c)
        return true;
    const std::string one = encode(std::u32string_view(&c, 1));
    return text::upper(one) != one;
}

bool takes(MaskCharClass charClass, char32_t c)
{
    switch (charClass) {
    case MaskCharClass::Letter: return isLetter(c);
    case MaskCharClass::AlphaNumeric: return isLetter(c) || isAsciiDigit(c);
    case MaskCharClass::AnyChar: return c > U' ' && c != 0x7F;
    case MaskCharClass::Digit: return isAsciiDigit(c);
    case MaskCharClass::DigitOrSign: return isAsciiDigit(c) || c == U'+' || c == U'-';
    case MaskCharClass::Literal: return false;
    }
    return false;
}

char32_t applyCase(MaskCase rule, char32_t c)
{
    if (rule == MaskCase::Upper) {
        if ((c >= U'a' && c <= U'z') || isSpanishSmall(c))
            return c - 0x20;
    } else if (rule == MaskCase::Lower) {
        if ((c >= U'A' && c <= U'Z') || isSpanishCapital(c))
            return c + 0x20;
    }
    return c;
}

} // namespace kv::dataset::maskchars
