#pragma once
// Small helpers every control of the kit shares.

#include <cstdint>

namespace kv::uikit {

// a * b / c rounded to the nearest integer (halves away from zero), computed in 64 bits; -1 when c
// is 0, as the system routine answers.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) noexcept;

} // namespace kv::uikit
