// The two case rules: ASCII-only, and Unicode's simple (one to one) case mappings.

#include "runtime/text/CaseTables.h"
#include "runtime/text/Text.h"
#include "runtime/text/Utf8.h"

#include <algorithm>

namespace kv::text {

using detail::CaseRun;

namespace {

char32_t lookup(const CaseRun* runs, std::size_t size, char32_t c)
{
    // The last run starting at or before c is the only one whose span can hold it.
    const CaseRun* end = runs + size;
    const CaseRun* it = std::upper_bound(runs, end, c, [](char32_t v, const CaseRun& r) { return v < r.first; });
    if (it == runs)
        return c;
    const CaseRun& run = *(it - 1);
    const char32_t offset = c - run.first;
    if (offset % run.stride != 0 || offset / run.stride >= run.count)
        return c;
    return char32_t(std::int64_t(c) + run.delta);
}

// Maps every character of UTF-8 text; bytes that are not UTF-8 are kept as they are, so that nothing
// is lost and two different malformed texts never become equal.
template <class Map>
std::string mapUtf8(std::string_view s, Map map)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const unsigned char lead = static_cast<unsigned char>(s[pos]);
        if (lead < 0x80) {
            out += char(map(lead));   // every ASCII mapping stays ASCII
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t c = detail::decodeUtf8(s, pos);
        if (c == detail::invalidSequence)
            out.append(s.substr(start, pos - start));
        else
            detail::appendUtf8(out, map(c));
    }
    return out;
}

char asciiUpperChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
char asciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

} // namespace

std::string asciiUpper(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), asciiUpperChar);
    return out;
}

std::string asciiLower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), asciiLowerChar);
    return out;
}

bool asciiEqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLowerChar(x) == asciiLowerChar(y); });
}

char32_t foldChar(char32_t c) { return lookup(detail::foldRuns, detail::foldRunsSize, c); }

std::string fold(std::string_view utf8) { return mapUtf8(utf8, foldChar); }

std::string upper(std::string_view utf8)
{
    return mapUtf8(utf8, [](char32_t c) { return lookup(detail::upperRuns, detail::upperRunsSize, c); });
}

std::string lower(std::string_view utf8)
{
    return mapUtf8(utf8, [](char32_t c) { return lookup(detail::lowerRuns, detail::lowerRunsSize, c); });
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()))
        return true;
    return fold(a) == fold(b);
}

// UTF-8 keeps code-point order under byte-wise comparison, so the folded texts compare directly.
int compareIgnoreCase(std::string_view a, std::string_view b)
{
    const std::string fa = fold(a), fb = fold(b);
    const int r = std::string_view(fa).compare(fb);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

} // namespace kv::text
