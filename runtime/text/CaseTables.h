#pragma once
// The generated Unicode case tables (CaseTables.cpp, written by scripts/gen-casefold). Private to
// runtime/text.

#include <cstddef>
#include <cstdint>

namespace kv::text::detail {

// `count` code points from `first`, `stride` apart, each mapping to itself plus `delta`. The runs of
// a table are sorted and their spans never overlap.
struct CaseRun {
    char32_t first;
    std::uint16_t count;
    std::uint8_t stride;
    std::int32_t delta;
};

extern const CaseRun foldRuns[];
extern const std::size_t foldRunsSize;
extern const CaseRun upperRuns[];
extern const std::size_t upperRunsSize;
extern const CaseRun lowerRuns[];
extern const std::size_t lowerRunsSize;

} // namespace kv::text::detail
