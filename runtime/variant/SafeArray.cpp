/*
 * Implements SafeArray's storage: one flat vector per array, bytes_ for VT_UI1 and items_ of
 * Variants for every other element type, with the bounds kept beside it. The constructor checks
 * the bounds and sizes the vector. flatIndex turns an index list into a position, and get, put and
 * at all go through it. Element counts are checked against MaxElements before any multiplication,
 * and redim changes only the last dimension, so existing elements keep their positions.
 */
#include "runtime/variant/Variant.h"

#include "runtime/variant/VariantAccess.h"

#include <limits>

namespace kv {

namespace {

// OLE counts elements in 32 bits; a larger request is refused rather than attempted.
constexpr std::size_t MaxElements = std::numeric_limits<std::int32_t>::max();

std::size_t countOf(const ArrayBound& b) noexcept
{
    // Computed in 64 bits so that high - low + 1 cannot overflow int32: low = INT32_MIN with high
    // = INT32_MAX gives 2^32. An empty dimension (high = low - 1) gives 0.
    return static_cast<std::size_t>(static_cast<std::int64_t>(b.high) - b.low + 1);
}

} // namespace

SafeArray::SafeArray(VarTypeCode elementType, std::vector<ArrayBound> bounds)
    : elementType_(elementType), bounds_(std::move(bounds))
{
    if (!detail::isArrayElementType(elementType_) || bounds_.empty()) detail::throwArrayCreate();
    std::size_t total = 1;
    for (const ArrayBound& b : bounds_) {
        if (static_cast<std::int64_t>(b.high) < static_cast<std::int64_t>(b.low) - 1) detail::throwArrayCreate();
        const std::size_t count = countOf(b);
        // Dividing before multiplying keeps total at or below MaxElements. Bounds {0,9},{1,3} give
        // counts 10 and 3, so total is 30. A zero-count dimension skips the test, which also
        // avoids dividing by zero, and makes total 0.
        if (count != 0 && total > MaxElements / count) detail::throwArrayCreate();
        total *= count;
    }
    // Only the vector that matches the element type is filled; the other stays empty, and
    // elementCount reads the size of whichever one is in use.
    if (elementType_ == VT_UI1)
        bytes_.assign(total, 0);
    else
        items_.assign(total, detail::zeroOf(elementType_));
}

std::int32_t SafeArray::lowBound(int dim) const
{
    // Dimensions are numbered from 1, so a valid dim indexes bounds_ at dim - 1.
    if (dim < 1 || dim > dimCount()) detail::throwBadIndex();
    return bounds_[static_cast<std::size_t>(dim - 1)].low;
}

std::int32_t SafeArray::highBound(int dim) const
{
    if (dim < 1 || dim > dimCount()) detail::throwBadIndex();
    return bounds_[static_cast<std::size_t>(dim - 1)].high;
}

std::size_t SafeArray::elementCount() const noexcept
{
    return elementType_ == VT_UI1 ? bytes_.size() : items_.size();
}

std::size_t SafeArray::flatIndex(std::span<const std::int32_t> indices) const
{
    if (indices.size() != bounds_.size()) detail::throwBadIndex();
    // First index fastest: walk from the last dimension inwards (Horner's scheme).
    std::size_t position = 0;
    for (std::size_t d = bounds_.size(); d-- > 0;) {
        const ArrayBound& b = bounds_[d];
        if (indices[d] < b.low || indices[d] > b.high) detail::throwBadIndex();
        // Example for bounds {0,9},{1,3} and indices [2,3]: d = 1 gives 0 * 3 + (3 - 1) = 2, then
        // d = 0 gives 2 * 10 + (2 - 0) = 22.
        position = position * countOf(b) + static_cast<std::size_t>(static_cast<std::int64_t>(indices[d]) - b.low);
    }
    return position;
}

Variant SafeArray::getFlat(std::size_t position) const
{
    if (position >= elementCount()) detail::throwBadIndex();
    // The stored byte comes back as Variant(uint8_t), which the integral constructor types as
    // VT_UI1.
    if (elementType_ == VT_UI1) return Variant(bytes_[position]);
    return items_[position];
}

void SafeArray::putFlat(std::size_t position, const Variant& value)
{
    if (position >= elementCount()) detail::throwBadIndex();
    if (elementType_ == VT_UI1) {
        bytes_[position] = value.toUInt8();
    } else if (elementType_ == VT_VARIANT) {
        // A by-ref value is stored as its target's value, never as the reference itself.
        items_[position] = value.deref();
    } else {
        items_[position] = value.changeType(elementType_);
    }
}

Variant SafeArray::get(std::span<const std::int32_t> indices) const
{
    return getFlat(flatIndex(indices));
}

void SafeArray::put(std::span<const std::int32_t> indices, const Variant& value)
{
    putFlat(flatIndex(indices), value);
}

Variant& SafeArray::at(std::span<const std::int32_t> indices)
{
    // Bytes are not Variants, and a typed array relies on putFlat to convert each value, which a
    // writable reference would bypass.
    if (elementType_ != VT_VARIANT) detail::throwInvalidOp();
    return items_[flatIndex(indices)];
}

const Variant& SafeArray::at(std::span<const std::int32_t> indices) const
{
    if (elementType_ != VT_VARIANT) detail::throwInvalidOp();
    return items_[flatIndex(indices)];
}

std::span<std::uint8_t> SafeArray::bytes()
{
    if (elementType_ != VT_UI1) detail::throwInvalidOp();
    return bytes_;
}

std::span<const std::uint8_t> SafeArray::bytes() const
{
    if (elementType_ != VT_UI1) detail::throwInvalidOp();
    return bytes_;
}

std::string_view SafeArray::byteView() const
{
    const std::span<const std::uint8_t> raw = bytes();
    return {reinterpret_cast<const char*>(raw.data()), raw.size()};
}

void SafeArray::redim(std::int32_t newHigh)
{
    ArrayBound& last = bounds_.back();
    if (static_cast<std::int64_t>(newHigh) < static_cast<std::int64_t>(last.low) - 1) detail::throwArrayCreate();
    std::size_t inner = 1;
    for (std::size_t d = 0; d + 1 < bounds_.size(); ++d) inner *= countOf(bounds_[d]);
    const std::size_t newCount = static_cast<std::size_t>(static_cast<std::int64_t>(newHigh) - last.low + 1);
    // inner is the element count of all dimensions but the last. Example: bounds {0,1},{0,2} give
    // inner 2 and 6 elements, and redim(4) grows the array to 10 elements with the first 6
    // unchanged.
    if (inner != 0 && newCount > MaxElements / inner) detail::throwArrayCreate();
    // The last dimension is the slowest, so the kept elements stay where they are.
    if (elementType_ == VT_UI1)
        bytes_.resize(inner * newCount, 0);
    else
        items_.resize(inner * newCount, detail::zeroOf(elementType_));
    // The bound changes only after the resize succeeds, so a throwing resize leaves the bounds and
    // the element count in agreement.
    last.high = newHigh;
}

} // namespace kv
