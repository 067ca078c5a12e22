/*
 * Splits each version on dots into numeric parts and compares the two lists left to right, with
 * the shorter list padded with zeros.
 */
#include "server/dictionary/SchemaVersion.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace kv::dictionary {

namespace {

// A part too long for a number is capped, never overflows.
std::vector<unsigned long long> Parts(std::string_view version)
{
    // A part stops growing once it reaches this cap, so no run of digits can overflow the unsigned
    // value.
    constexpr unsigned long long kCap = 1'000'000'000'000ULL;
    std::vector<unsigned long long> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        // With no dot left, substr takes the rest of the text; "8..1" gives an empty middle piece,
        // read as 0.
        const std::string_view piece = version.substr(start, dot == std::string_view::npos ? dot : dot - start);
        std::size_t i = 0;
        while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i]))) ++i;
        unsigned long long value = 0;
        for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i)
            value = value >= kCap ? kCap : value * 10 + static_cast<unsigned>(piece[i] - '0');
        parts.push_back(value);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

} // namespace

int CompareVersions(std::string_view a, std::string_view b)
{
    const auto left = Parts(a);
    const auto right = Parts(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const unsigned long long l = i < left.size() ? left[i] : 0;
        const unsigned long long r = i < right.size() ? right[i] : 0;
        // "10.0.000" against "8.91": the first parts 10 and 8 differ, so the result is 1 without
        // looking further.
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

} // namespace kv::dictionary
