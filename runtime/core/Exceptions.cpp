/*
 * Compares two class names: they are equal only when their lengths match and each byte matches
 * after ASCII capitals are folded to lower case.
 */
#include "runtime/core/Exceptions.h"

namespace kv {

bool Exception::sameName(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace kv
