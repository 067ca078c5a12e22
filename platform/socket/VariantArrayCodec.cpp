// Arrays in the variant codec: the bounds, then either the raw data block (fixed-size element
// types, in the safe array's own order: first index fastest) or one encoded variant per element
// (last index fastest, as the peer's writer walks them).

#include "platform/socket/BlockIo.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/VariantCodecDetail.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace kv::codec {

using blockio::get;
using blockio::put;

namespace {

bool isElementWiseType(VarTypeCode type) noexcept
{
    return type == VT_BSTR || type == VT_DISPATCH || type == VT_ERROR || type == VT_VARIANT;
}

// Calls `fn` with every index list of `bounds`, the last index varying fastest.
template <class F> void forEachIndex(const std::vector<ArrayBound>& bounds, F fn)
{
    for (const ArrayBound& b : bounds)
        if (b.high < b.low) return;
    std::vector<std::int32_t> index(bounds.size());
    for (std::size_t d = 0; d < bounds.size(); ++d) index[d] = bounds[d].low;
    for (;;) {
        fn(std::span<const std::int32_t>(index));
        std::size_t d = bounds.size();
        while (d > 0 && index[d - 1] == bounds[d - 1].high) {
            index[d - 1] = bounds[d - 1].low;
            --d;
        }
        if (d == 0) return;
        ++index[d - 1];
    }
}

// The element count of `bounds`, refused when any extent is negative or the count is above
// `limit` (what the rest of the block can hold), computed without overflow.
std::size_t checkedCount(const std::vector<ArrayBound>& bounds, std::size_t limit)
{
    std::size_t count = 1;
    bool empty = false;
    std::vector<std::uint64_t> extents;
    for (const ArrayBound& b : bounds) {
        const std::int64_t extent = std::int64_t(b.high) - std::int64_t(b.low) + 1;
        if (extent < 0) throwInvalidDataPacket();
        empty = empty || extent == 0;
        extents.push_back(static_cast<std::uint64_t>(extent));
    }
    if (empty) return 0;
    for (std::uint64_t extent : extents) {
        if (extent > limit / count) throwInvalidDataPacket();
        count *= static_cast<std::size_t>(extent);
    }
    return count;
}

// The array the bounds describe; the counts were checked, so a refusal here is a damaged block too.
SafeArray makeArray(VarTypeCode element, const std::vector<ArrayBound>& bounds)
{
    try {
        return SafeArray(element, bounds);
    } catch (const EVariantArrayCreateError&) {
        throwInvalidDataPacket();
    }
}

} // namespace

std::size_t rawElementSize(VarTypeCode type) noexcept
{
    switch (type) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2: return 2;
    case VT_I4:
    case VT_R4:
    case VT_UI4: return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    default: return 0;
    }
}

void checkDepth(int depth)
{
    if (depth > kMaxNesting) throwInvalidDataPacket();
}

void Encoder::array(const Variant& value, int depth)
{
    checkDepth(depth);
    const SafeArray& items = value.deref().array();
    const VarTypeCode element = items.elementType();
    const std::uint32_t word = VT_ARRAY | element | (value.isByRef() ? VT_BYREF : 0);
    const std::size_t size = rawElementSize(element);
    if (size == 0 && !isElementWiseType(element)) throwUnsupportedType(word);
    if (items.dimCount() > kMaxArrayDims) throwInvalidDataPacket();

    put<std::uint32_t>(block, word);
    put<std::int32_t>(block, items.dimCount());
    for (const ArrayBound& b : items.bounds()) put<std::int32_t>(block, b.low);
    for (const ArrayBound& b : items.bounds()) put<std::int32_t>(block, b.high);
    if (size == 0) {
        forEachIndex(items.bounds(), [&](std::span<const std::int32_t> index) {
            if (element == VT_VARIANT) variant(items.at(index), depth);
            else variant(items.get(index), depth);
        });
        return;
    }
    const std::size_t count = items.elementCount();
    if (count > std::size_t(std::numeric_limits<std::int32_t>::max()) / size)
        throw EInterpreterError("Data packet too large");
    put<std::int32_t>(block, static_cast<std::int32_t>(count * size));
    if (element == VT_UI1) {
        block.Write(items.bytes().data(), count);
        return;
    }
    for (std::size_t p = 0; p < count; ++p) scalar(items.getFlat(p));
}

Variant Decoder::array(std::uint32_t word, int depth)
{
    checkDepth(depth);
    const auto element = static_cast<VarTypeCode>(word & VT_TYPEMASK);
    const std::size_t size = rawElementSize(element);
    if (size == 0 && !isElementWiseType(element)) throwUnsupportedType(word);

    const auto dims = get<std::int32_t>(block);
    if (dims < 1 || dims > kMaxArrayDims) throwInvalidDataPacket();
    std::vector<ArrayBound> bounds(static_cast<std::size_t>(dims));
    for (ArrayBound& b : bounds) b.low = get<std::int32_t>(block);
    for (ArrayBound& b : bounds) b.high = get<std::int32_t>(block);

    if (size != 0) {
        const std::size_t count = checkedCount(bounds, block.Remaining() / size);
        const auto byteCount = get<std::int32_t>(block);
        if (byteCount < 0 || static_cast<std::size_t>(byteCount) != count * size) throwInvalidDataPacket();
        SafeArray items = makeArray(element, bounds);
        if (element == VT_UI1) {
            if (block.Read(items.bytes().data(), count) != count) throwInvalidDataPacket();
        } else {
            for (std::size_t p = 0; p < count; ++p) items.putFlat(p, scalar(element));
        }
        return Variant(std::move(items));
    }

    // Every element takes at least its type word; the elements are read before the array is
    // made, so a block that claims more than it holds fails before much is allocated.
    const std::size_t count = checkedCount(bounds, block.Remaining() / 4);
    std::vector<Variant> read;
    read.reserve(std::min<std::size_t>(count, 1024));
    for (std::size_t i = 0; i < count; ++i) {
        VariantFlags flags;
        Variant item = variant(&flags, depth);
        if (flags.byRef || (element != VT_VARIANT && item.type() != element)) throwInvalidDataPacket();
        read.push_back(std::move(item));
    }
    SafeArray items = makeArray(element, bounds);
    std::size_t next = 0;
    forEachIndex(bounds, [&](std::span<const std::int32_t> index) {
        if (element == VT_VARIANT) items.at(index) = std::move(read[next++]);
        else items.put(index, read[next++]);
    });
    return Variant(std::move(items));
}

} // namespace kv::codec
