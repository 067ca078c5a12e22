/*
 * MulDiv rounds the magnitude and then puts the sign back.
 */
#include "uikit/UiKit.h"

#include <cstdlib>

namespace kv::uikit {

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) noexcept
{
    if (c == 0) return -1;
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    // Example: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and a product of -7 gives -4, so halves round away
    // from zero.
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace kv::uikit
