#pragma once
// The variant codec of the socket protocol: how call arguments and results travel in a block.
// Each value is a 32-bit type word (the OLE type with its flags, 0x2000 array, 0x4000 by
// reference) and a value whose shape the type decides:
//   0, 1                    nothing
//   2, 11, 18 / 3, 4, 10, 19 / 5, 6, 7 / 16, 17     2 / 4 / 8 / 1 bytes, little-endian
//   8 text                  32-bit count n, then n UTF-16 code units (no terminator)
//   9 object                32-bit length n; n <= 4: a 32-bit index into the sender's object
//                           table; n > 4: n bytes of recordset wire text (or the nil marker)
//   0x4000 alone            a variant by reference: the referenced variant follows in full
//   array                   dimension count, low bounds, high bounds; element types 2-7, 11,
//                           16-19: a byte count and the elements as raw values, first index
//                           fastest; others: one encoded variant per element, last index fastest
// Refused with EInterpreterError "Unsupported variant type: %s" (the type word, four hex
// digits): IUnknown (13), Decimal (14), 15, types above 19, an object by reference, a variant not
// by reference. Anything a reader cannot take whole raises EInvalidDataPacket: a count, size or
// length past the block's end, more than kMaxArrayDims dimensions, extents that overflow, arrays
// nested deeper than kMaxNesting, an element whose type is not the array's.

#include "platform/socket/TDataBlock.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <string>

namespace kv {

inline constexpr int kMaxArrayDims = 8;
inline constexpr int kMaxNesting = 16;   // arrays inside variant arrays, variants by reference

// What the codec asks of the interpreter for objects that travel by index.
class IObjectTransfer {
public:
    virtual ~IObjectTransfer() = default;
    // Sender: keeps `object` (an object variant) in the table; its index.
    virtual std::int32_t KeepObject(const Variant& object) = 0;
    // Receiver: a variant holding a proxy for the peer's object `index`.
    virtual Variant ProxyFor(std::int32_t index) = 0;
};

// How a value came: by reference (0x4000 in its type word), and whether as a referenced variant.
struct VariantFlags {
    bool byRef = false;
    bool variant = false;
};

// Appends `value` at the block's write position. A by-reference value keeps the flag; a reference
// to a variant (or to Empty or Null) is written as 0x4000 and the referenced variant. `objects`
// may be null when no object other than a recordset can occur.
void WriteVariant(IBlockData& block, const Variant& value, IObjectTransfer* objects);
// Reads the value at the block's read position, without the by-reference flag; `flags` (may be
// null) says how it came.
Variant ReadVariant(IBlockData& block, IObjectTransfer* objects, VariantFlags* flags = nullptr);

// Stores a value that came back for a by-reference argument into the caller's storage: through
// `target` when it is a reference, else into `target` itself. The storage takes the value and its
// type; an object is shared, an array copied.
void StoreIntoReference(const Variant& value, Variant& target);

// "Unsupported variant type: %s" with the type word.
[[noreturn]] void throwUnsupportedType(std::uint32_t typeWord);

} // namespace kv
