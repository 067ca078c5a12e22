#include "server/dbstatus/StatusText.h"

#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

#include <cstdio>

namespace kv::dbstatus {

namespace {

constexpr std::string_view kSignature = "KVSTATUS";
constexpr std::string_view kLayoutVersion = "0001";
constexpr int kNumberWidth = 4;

// Characters `position` .. `position` + `count` - 1 (counted from 1); what lies outside the text is
// left out, so a position outside it gives an empty slice.
std::string_view Slice(std::string_view s, int position, int count)
{
    if (position < 1 || static_cast<std::size_t>(position) > s.size()) return {};
    return s.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(count));
}

std::string FourDigits(int n)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", n);
    return digits;
}

} // namespace

std::string MakeStatusText(char letter)
{
    std::string text(kSignature);
    text += kLayoutVersion;
    const int second = kStatusAnchor + 1;
    const int letterAt = second + kNumberWidth;
    text += FourDigits(second);
    text += FourDigits(letterAt);
    text += letter;
    return text;
}

std::string StatusLetter(std::string_view statusText)
{
    // One byte a character again (the text came from bytes, each mapped to the character of the same
    // code), so positions can be counted in bytes.
    const std::string chars = text::utf8ToLatin1(statusText);
    const int second = StrToInt(Slice(chars, kStatusAnchor - kNumberWidth + 1, kNumberWidth));
    const int letterAt = StrToInt(Slice(chars, second, kNumberWidth));
    return text::latin1ToUtf8(Slice(chars, letterAt, 1));
}

} // namespace kv::dbstatus
