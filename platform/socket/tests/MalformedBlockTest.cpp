// Damaged and hostile payloads: each is refused with its own error, never read past its end, never
// allowed to make the reader allocate what the block cannot hold.

#include "platform/socket/SocketErrors.h"
#include "platform/socket/VariantCodec.h"
#include "platform/socket/tests/CodecBytes.h"
#include "platform/socket/tests/DecodeRoundTrip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using namespace kv::testing;
using namespace std::string_literals;

// `levels` variant arrays, one inside the other, the innermost holding Empty.
std::string nestedArrays(int levels)
{
    // Each level is one variant array header of sixteen bytes, so two levels give 32 bytes plus
    // the closing type word, 36 in all.
    std::string wire;
    // Type word 0x200C, one dimension, bounds 0 to 0: each array holds exactly one element, which
    // is the next level's header.
    for (int i = 0; i < levels; ++i) wire += w32(0x200C) + w32(1) + w32(0) + w32(0);
    // The closing zero is the innermost element's type word, Empty, which carries no further
    // bytes.
    return wire + w32(0);
}

// Only the header of a one-dimensional array; each case appends the byte count and elements
// itself. The bounds go through uint32 so negative ones keep their two's-complement bits.
std::string array1d(std::uint32_t type, std::int32_t low, std::int32_t high)
{
    return w32(type) + w32(1) + w32(std::uint32_t(low)) + w32(std::uint32_t(high));
}

TEST(MalformedBlocks, EachIsRefusedWithItsError)
{
    // Structural damage is all reported with this one message; only type words the codec does not
    // take name themselves.
    const std::string invalid = "Invalid data packet";
    struct Case { const char* what; std::string payload; std::string message; };
    // Unsupported type words are printed in hex with at least four digits, so 12 reads 000C while
    // 0x10003 keeps all five.
    const std::vector<Case> cases = {
        {"type word cut short", "\x03\x00", invalid},
        {"integer cut short", w32(3) + "\x01\x02", invalid},
        {"double cut short", w32(5) + w32(0), invalid},
        {"negative text count", w32(8) + w32(0xFFFFFFFF), invalid},
        {"text count past the end", w32(8) + w32(5) + "a\0b\0"s, invalid},
        {"huge text count", w32(8) + w32(0x7FFFFFFF) + "a\0"s, invalid},
        {"negative object length", w32(9) + w32(0xFFFFFFFF) + w32(0), invalid},
        {"object length past the end", w32(9) + w32(100) + "NIL_Talvo_Recordset:", invalid},
        {"object index cut short", w32(9) + w32(4) + "\x01", invalid},
        {"recordset text that is none", w32(9) + w32(8) + "garbage!", invalid},
        {"no dimension", w32(0x2011) + w32(0), invalid},
        {"negative dimension count", w32(0x2011) + w32(0xFFFFFFFF), invalid},
        {"nine dimensions", w32(0x2011) + w32(9) + std::string(72, '\0') + w32(0), invalid},
        {"high bound below low - 1", array1d(0x2011, 5, 3) + w32(0), invalid},
        {"extents that overflow", w32(0x2003) + w32(2) + w32(0x80000000) + w32(0x80000000) + w32(0x7FFFFFFF) +
                                      w32(0x7FFFFFFF) + w32(0), invalid},
        {"more elements than bytes", array1d(0x2003, 0, 1000) + w32(4004) + w32(1), invalid},
        {"byte count not extents times size", array1d(0x2003, 0, 1) + w32(4) + w32(1) + w32(2), invalid},
        {"negative byte count", array1d(0x2011, 0, 1) + w32(0xFFFFFFFE) + "ab", invalid},
        {"element count past the end", array1d(0x200C, 0, 1000000) + w32(0), invalid},
        {"element of another type", array1d(0x2008, 0, 0) + w32(3) + w32(1), invalid},
        {"element by reference", array1d(0x200C, 0, 0) + w32(0x4003) + w32(1), invalid},
        {"arrays nested 17 deep", nestedArrays(17), invalid},
        {"references nested 17 deep", std::string() + w32(0x4000) + w32(0x4000) + w32(0x4000) + w32(0x4000) +
                                          w32(0x4000) + w32(0x4000) + w32(0x4000) + w32(0x4000) + w32(0x4000) +
                                          w32(0x4000) + w32(0x4000) + w32(0x4000) + w32(0x4000) + w32(0x4000) +
                                          w32(0x4000) + w32(0x4000) + w32(0x4000) + w32(0),
         invalid},
        {"variant not by reference", w32(12), "Unsupported variant type: 000C"},
        {"IUnknown", w32(13) + w32(0), "Unsupported variant type: 000D"},
        {"decimal", w32(14) + std::string(16, '\0'), "Unsupported variant type: 000E"},
        {"type 15", w32(15), "Unsupported variant type: 000F"},
        {"64-bit integer", w32(20) + w64(1), "Unsupported variant type: 0014"},
        {"object by reference", w32(0x4009) + w32(4) + w32(0), "Unsupported variant type: 4009"},
        {"variant by reference with its type", w32(0x400C) + w32(0), "Unsupported variant type: 400C"},
        {"null by reference", w32(0x4001), "Unsupported variant type: 4001"},
        {"array of IUnknown", array1d(0x200D, 0, 0) + w32(0), "Unsupported variant type: 200D"},
        {"array of 64-bit integers", array1d(0x2014, 0, 0) + w32(8) + w64(1), "Unsupported variant type: 2014"},
        {"vector flag", w32(0x1003) + w32(1), "Unsupported variant type: 1003"},
        {"bits above the flags", w32(0x10003) + w32(1), "Unsupported variant type: 10003"},
    };
    // A fresh IndexEcho per case keeps object proxies from one payload out of the next.
    for (const Case& c : cases) {
        IndexEcho objects;
        std::string refusal;
        // decodeAll gives nullopt only when the reader threw one of the two codec errors, so a
        // payload that is read whole, or that fails some other way, fails this check.
        EXPECT_FALSE(decodeAll(c.payload, objects, &refusal)) << c.what;
        // The refusal text is compared exactly, so a case refused for the wrong reason is caught
        // as well.
        EXPECT_EQ(refusal, c.message) << c.what;
    }
}

// The nesting limit is a limit, not an off-by-one: sixteen levels are read.
TEST(MalformedBlocks, SixteenLevelsOfNestingAreRead)
{
    // Sixteen nested headers in one payload: the deepest nesting that must still be read, one
    // level below the seventeen refused above.
    IndexEcho objects;
    const auto values = decodeAll(nestedArrays(16), objects);
    ASSERT_TRUE(values);
    // The outermost array is the single value; the other fifteen levels and the Empty are inside
    // it.
    ASSERT_EQ(values->size(), 1u);
    // Writing the sixteen levels back also shows that the writer takes this depth.
    EXPECT_TRUE(roundTripsStably(*values));
}

// The writer keeps to the same limits, so a peer is never sent what it must refuse.
TEST(MalformedBlocks, WriterRefusesWhatReadersWould)
{
    // Seventeen wraps around Empty give seventeen array levels, one past the reader's limit.
    Variant deep = Variant();
    for (int i = 0; i < 17; ++i) deep = VarArrayOf({deep});
    TDataBlock block;
    EXPECT_THROW(WriteVariant(block, deep, nullptr), EInvalidDataPacket);

    // Eighteen bounds, taken as low and high pairs, describe nine one-element dimensions, as in
    // the nine-dimension case the reader refuses.
    const std::vector<std::int32_t> nine(18, 0);
    EXPECT_THROW(WriteVariant(block, VarArrayCreate(nine, VT_I4), nullptr), EInvalidDataPacket);
}

} // namespace
} // namespace kv
