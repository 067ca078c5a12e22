#pragma once
// One variant holding an array (or Empty, or Null), with the element access of the converters'
// two-dimensional arrays: [column, row], first index fastest.

#include "runtime/com/PublishedObject.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv {

class TVarArray {
public:
    TVarArray() = default;
    explicit TVarArray(Variant value) : value_(std::move(value)) {}

    // An array of variants with these bounds (pairs of low and high), or Empty when a high bound is
    // below its low bound.
    static TVarArray WithBounds(std::span<const std::int32_t> bounds);
    static TVarArray WithBounds(std::initializer_list<std::int32_t> bounds)
    {
        return WithBounds(std::span(bounds.begin(), bounds.size()));
    }
    // [0..count-1] of the lines as texts, in order; Null for no lines.
    static TVarArray FromStrings(const std::vector<std::string>& lines);

    // The texts of a one-dimensional array; nullptr when the value is no such array.
    std::shared_ptr<StringList> ToStrings() const;

    // Get of a non-array gives Empty; a wrong shape or an index outside the bounds raises
    // EVariantBadIndexError.
    Variant Get(std::int32_t column, std::int32_t row) const;
    void Put(std::int32_t column, std::int32_t row, Variant value);

    int DimCount() const noexcept;
    // 0 for Empty, Null, a non-array or a dimension the array does not have.
    std::int32_t LowBound(int dim) const noexcept;
    std::int32_t HighBound(int dim) const noexcept;
    bool IsEmpty() const noexcept { return value_.isEmpty(); }
    bool IsNull() const noexcept { return value_.isNull(); }

    const Variant& Value() const noexcept { return value_; }
    Variant& Value() noexcept { return value_; }

private:
    Variant value_;
};

// The element [column, row] of a two-dimensional array without copying it when the array holds
// variants (a nested array in a cell is not duplicated). EVariantBadIndexError for a wrong shape or
// an index outside the bounds.
const Variant& cellOf(const Variant& array, std::int32_t column, std::int32_t row, Variant& scratch);

} // namespace kv
