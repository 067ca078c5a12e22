#include "platform/files/WindowsMask.h"

#include "runtime/text/Text.h"

#include <string>

namespace kv::files {

namespace {

// Folded code points; a byte that does not start a valid UTF-8 sequence becomes a code point of
// its own above the Unicode range, so it only ever matches itself or a wildcard.
std::u32string foldedCodePoints(std::string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        const bool valid = length > 0 && i + length <= s.size() && text::isValidUtf8(s.substr(i, length));
        if (!valid) {
            out += static_cast<char32_t>(0x110000 + lead);
            ++i;
            continue;
        }
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += text::foldChar(c);
        i += length;
    }
    return out;
}

// "*" and "?" over code points, backtracking only to the last star.
bool wildcardMatch(std::u32string_view mask, std::u32string_view name)
{
    std::size_t m = 0, n = 0, star = std::u32string_view::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == U'*') {
            star = m++;
            resume = n;
        } else if (star != std::u32string_view::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == U'*')
        ++m;
    return m == mask.size();
}

} // namespace

bool maskMatches(std::string_view mask, std::string_view name)
{
    if (mask == "*" || mask == "*.*")
        return true;
    const std::u32string m = foldedCodePoints(mask);
    const std::u32string n = foldedCodePoints(name);
    if (wildcardMatch(m, n))
        return true;
    const std::u32string_view mv(m);
    if (mv.ends_with(U".*") && wildcardMatch(mv.substr(0, mv.size() - 2), n))
        return true;   // "name.*" matches "name"
    if (mv.size() > 1 && mv.ends_with(U'.') && n.find(U'.') == std::u32string::npos)
        return wildcardMatch(mv.substr(0, mv.size() - 1), n);   // "*." matches names without a dot
    return false;
}

} // namespace kv::files
