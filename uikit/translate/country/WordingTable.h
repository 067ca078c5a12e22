#pragma once
// The constant table of country wordings: one row per term whose wording differs between the
// Argentine and the Chilean variant of the product. Column 0 is the key a designer writes in a
// caption, column 1 the Argentine wording, column 2 the Chilean one. No two keys are equal when the
// case of a to z is ignored, so a word matches at most one row.

#include <cstddef>
#include <span>

namespace kv::uikit {

struct WordingRow {
    const char* key;
    const char* argentine;
    const char* chilean;
};

inline constexpr std::size_t kWordingRowCount = 141;

std::span<const WordingRow> WordingTable() noexcept;

} // namespace kv::uikit
