#include "uikit/translate/country/WordingCase.h"

namespace kv::uikit::wording {
namespace {

// The accented vowels are two-byte sequences C3 xx; the capital and the small form differ in one
// bit of the second byte (U+00C1 Á / U+00E1 á and so on).
constexpr unsigned char kLead = 0xC3;
constexpr char32_t kAccentedCapitals[] = {U'\u00C1', U'\u00C9', U'\u00CD', U'\u00D3', U'\u00DA'};
constexpr char32_t kCaseDistance = U'\u00E1' - U'\u00C1';

// The code point of the sequence C3 `second`.
char32_t accentedCodePoint(unsigned char second) { return 0xC0 + (second & 0x3F); }

bool isAccentedCapital(char32_t c)
{
    for (char32_t capital : kAccentedCapitals)
        if (c == capital)
            return true;
    return false;
}

bool isAccentedSmall(char32_t c) { return isAccentedCapital(c - kCaseDistance); }

unsigned char secondByteOf(char32_t c) { return static_cast<unsigned char>(0x80 | (c & 0x3F)); }

enum class Mapping { Plain, WithAccents };

// Maps the character at `pos` (one byte, or the two bytes of an accented vowel) into `out` and
// answers how many bytes it took.
std::size_t mapCharacter(std::string_view text, std::size_t pos, bool toUpper, Mapping mapping, std::string& out)
{
    const char c = text[pos];
    if (toUpper ? IsLowerLetter(c) : IsUpperLetter(c)) {
        out += static_cast<char>(toUpper ? c - 'a' + 'A' : c - 'A' + 'a');
        return 1;
    }
    if (mapping == Mapping::WithAccents && static_cast<unsigned char>(c) == kLead && pos + 1 < text.size()) {
        const auto second = static_cast<unsigned char>(text[pos + 1]);
        const char32_t cp = accentedCodePoint(second);
        if ((second & 0xC0) == 0x80 && (toUpper ? isAccentedSmall(cp) : isAccentedCapital(cp))) {
            out += static_cast<char>(kLead);
            out += static_cast<char>(secondByteOf(toUpper ? cp - kCaseDistance : cp + kCaseDistance));
            return 2;
        }
    }
    out += c;
    return 1;
}

std::string mapAll(std::string_view text, bool toUpper, Mapping mapping)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        pos += mapCharacter(text, pos, toUpper, mapping, out);
    return out;
}

std::string mapFirst(std::string_view text, Mapping mapping)
{
    if (text.empty())
        return {};
    std::string out;
    out.reserve(text.size());
    const std::size_t used = mapCharacter(text, 0, true, mapping, out);
    out.append(text.substr(used));
    return out;
}

} // namespace

bool IsLowerLetter(char c) noexcept { return c >= 'a' && c <= 'z'; }
bool IsUpperLetter(char c) noexcept { return c >= 'A' && c <= 'Z'; }
bool IsLetter(char c) noexcept { return IsLowerLetter(c) || IsUpperLetter(c); }

std::string PlainUpperCase(std::string_view text) { return mapAll(text, true, Mapping::Plain); }
std::string LowerCaseWithAccents(std::string_view text) { return mapAll(text, false, Mapping::WithAccents); }
std::string UpperCaseWithAccents(std::string_view text) { return mapAll(text, true, Mapping::WithAccents); }
std::string UpperCaseFirstPlain(std::string_view text) { return mapFirst(text, Mapping::Plain); }
std::string UpperCaseFirstWithAccents(std::string_view text) { return mapFirst(text, Mapping::WithAccents); }

} // namespace kv::uikit::wording
