#include "server/dbstatus/StatusText.h"

#include "runtime/delphi/Delphi.h"
#include "server/dbstatus/DBStatusErrors.h"
#include "server/dbstatus/DBStatusTexts.h"
#include "runtime/text/Text.h"

#include <cstdio>

namespace kv::dbstatus {

namespace {

constexpr std::string_view kSignature = "KVSTATUS";
constexpr std::string_view kLayoutVersion = "0001";
constexpr int kNumberWidth = 4;

// Characters `position` .. `position` + `count` - 1 (counted from 1). A slice that does not lie
// wholly inside the text means the text is not what the maintenance tool writes: its verdict is
// unrecognised, rather than a conversion error on a truncated number.
std::string_view Slice(std::string_view s, int position, int count)
{
    if (position < 1 || static_cast<std::size_t>(position) - 1 + static_cast<std::size_t>(count) > s.size())
        throw EKvVelmorDBDataCheckError(std::string(kMsgDataCheckError));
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
