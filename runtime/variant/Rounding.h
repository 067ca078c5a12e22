#pragma once
// Round half to even, the rule OLE applies wherever a conversion drops digits. Private to the folder.

#include <cmath>

namespace kv::detail {

inline double roundHalfEven(double x) noexcept
{
    const double floorValue = std::floor(x);
    const double fraction = x - floorValue;   // exact for every finite double
    if (fraction > 0.5) return floorValue + 1.0;
    if (fraction < 0.5) return floorValue;
    return std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
}

} // namespace kv::detail
