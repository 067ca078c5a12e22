// Character rules of edit masks. The case changes are a fixed table rather than the locale's, so a
// mask gives the same text on every machine.

#include "runtime/dataset/EditMaskChars.h"

#include "runtime/text/Text.h"
#include "runtime/text/Utf32.h"

namespace kv::dataset::maskchars {

namespace {

constexpr char32_t replacement = text::ReplacementCharacter;

// The Spanish accented vowels, ü and ñ: in Latin-1 each capital is its small letter less 0x20.
bool isSpanishSmall(char32_t c)
{
    return c == U'á' || c == U'é' || c == U'í' || c == U'ó' || c == U'ú' || c == U'ü' || c == U'ñ';
}

bool isSpanishCapital(char32_t c) { return isSpanishSmall(c + 0x20); }

bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

} // namespace

std::u32string decode(std::string_view s) { return text::toUtf32(s); }

std::string encode(std::u32string_view text) { return text::fromUtf32(text); }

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
