// Trimming and line-safety of texts. A UTF-8 sequence never holds a byte up to ' ', so the byte-wise
// rules below never cut a character.

#include "runtime/text/Text.h"

namespace kv::text {

namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

} // namespace

std::string trimLeft(std::string_view s)
{
    std::size_t start = 0;
    while (start < s.size() && isBlank(s[start]))
        ++start;
    return std::string(s.substr(start));
}

std::string trimRight(std::string_view s)
{
    std::size_t end = s.size();
    while (end > 0 && isBlank(s[end - 1]))
        --end;
    return std::string(s.substr(0, end));
}

std::string trim(std::string_view s) { return trimLeft(trimRight(s)); }

std::string singleLine(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return out;
}

} // namespace kv::text
