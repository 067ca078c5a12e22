/*
 * Checks the variant codec's wire format. Each value is written into a TDataBlock with
 * WriteVariant and compared byte for byte with a payload built from w32, w16, utf16 and their kin.
 * It is then read back with ReadVariant and compared for type, value and by-reference flags.
 * Further tests cover two-dimensional and nested arrays and the types refused before writing. They
 * also cover recordsets, which travel as text, and other objects, which travel as an index an
 * interpreter keeps. The last test shows how StoreIntoReference lands a returned value in the
 * caller's storage.
 */
#include "platform/db/RecordsetTransfer.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/VariantCodec.h"
#include "platform/socket/tests/CodecBytes.h"
#include "platform/socket/tests/DecodeRoundTrip.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace kv::testing;

// Writes one value into a fresh block and returns exactly the bytes written; objects, when given,
// is handed to WriteVariant so non-recordset objects can be kept and sent as an index.
std::string encoded(const Variant& value, IObjectTransfer* objects = nullptr)
{
    TDataBlock block;
    WriteVariant(block, value, objects);
    return payloadOf(block);
}

// Loads the payload into a fresh block and reads one value back; the Remaining() expectation fails
// the test when any bytes are left unread, so a reader that stops short is caught even if the
// value it returns looks right. flags, when given, receives how the value came.
Variant decoded(const std::string& payload, VariantFlags* flags = nullptr, IObjectTransfer* objects = nullptr)
{
    TDataBlock block;
    block.Write(payload.data(), payload.size());
    Variant value = ReadVariant(block, objects, flags);
    EXPECT_EQ(block.Remaining(), 0u) << "the value ends where the payload does";
    return value;
}

// Bounds are inclusive on both ends: first {1, 2} and second {0, 1} give four elements, each
// filled with value(i, j).
Variant array2d(VarTypeCode type, ArrayBound first, ArrayBound second, std::function<Variant(int, int)> value)
{
    SafeArray items(type, {first, second});
    for (int i = first.low; i <= first.high; ++i)
        for (int j = second.low; j <= second.high; ++j) items.put({i, j}, value(i, j));
    return Variant(std::move(items));
}

// Every value the codec carries, byte for byte, and back: the same type and value, and how it came.
TEST(VariantCodec, ValuesTravelInTheWireFormat)
{
    // The storage the by-reference cases below are built over.
    Variant number = 7;
    Variant text = "vuelta";
    Variant empty;
    Variant inner = 5;
    Variant bytes = Variant::bytes("\x01\x02\xFF");
    // The ends of the ranges of scalars that go by reference with a type word of their own.
    Variant smallNumber = std::int16_t(-2);
    Variant error = Variant::missing();
    Variant truth = true;
    Variant shortNumber = std::int8_t(-5);
    Variant longWord = 4000000000u;

    // A case's wire is a 32-bit type word followed by the value's bytes; flags default to both
    // false, as for every plain value.
    struct Case {
        const char* what;
        Variant value;
        std::string wire;
        Variant readBack;
        VariantFlags flags{};
    };
    // A typed reference sets 0x4000 on the type word and carries the referenced value alone:
    // "integer by reference" is 0x4003 then 7, read back as a plain 7 with byRef set and variant
    // unset. A reference to a variant is the bare 0x4000 followed by a whole inner variant (type
    // 3, then 5), and both flags are reported; a reference to Empty travels the same way as 0x4000
    // then type 0. Arrays set 0x2000: the byte array is 0x2011, one dimension, low bound 0, high
    // bound 2, a byte count of 3, then the raw bytes.
    const std::vector<Case> cases = {
        {"empty", Variant(), w32(0), Variant()},
        {"null", Variant::null(), w32(1), Variant::null()},
        {"small integer", Variant(std::int16_t(-2)), w32(2) + w16(0xFFFE), Variant(std::int16_t(-2))},
        {"integer", Variant(0x01020304), w32(3) + w32(0x01020304), Variant(0x01020304)},
        {"single", Variant(1.5f), w32(4) + f32(1.5f), Variant(1.5f)},
        {"double", Variant(-2.25), w32(5) + f64(-2.25), Variant(-2.25)},
        {"currency", Variant(Currency::fromRaw(123456)), w32(6) + w64(123456), Variant(Currency::fromRaw(123456))},
        {"date", Variant::fromDate(36526.5), w32(7) + f64(36526.5), Variant::fromDate(36526.5)},
        {"text in UTF-16", Variant("añ€𝄞"), w32(8) + utf16(u"añ€𝄞"), Variant("añ€𝄞")},
        {"empty text", Variant(""), w32(8) + w32(0), Variant("")},
        {"error", Variant::missing(), w32(10) + w32(0x80020004), Variant::missing()},
        {"true", Variant(true), w32(11) + w16(0xFFFF), Variant(true)},
        {"false", Variant(false), w32(11) + w16(0), Variant(false)},
        {"short integer", Variant(std::int8_t(-5)), w32(16) + w8(0xFB), Variant(std::int8_t(-5))},
        {"byte", Variant(std::uint8_t(200)), w32(17) + w8(200), Variant(std::uint8_t(200))},
        {"word", Variant(std::uint16_t(65000)), w32(18) + w16(65000), Variant(std::uint16_t(65000))},
        {"long word", Variant(4000000000u), w32(19) + w32(4000000000u), Variant(4000000000u)},
        {"integer by reference", Variant::typedReference(number), w32(0x4003) + w32(7), Variant(7), {true, false}},
        {"text by reference", Variant::typedReference(text), w32(0x4008) + utf16(u"vuelta"), Variant("vuelta"), {true, false}},
        {"small integer by reference", Variant::typedReference(smallNumber), w32(0x4002) + w16(0xFFFE),
         Variant(std::int16_t(-2)), {true, false}},
        {"error by reference", Variant::typedReference(error), w32(0x400A) + w32(0x80020004), Variant::missing(),
         {true, false}},
        {"boolean by reference", Variant::typedReference(truth), w32(0x400B) + w16(0xFFFF), Variant(true),
         {true, false}},
        {"short integer by reference", Variant::typedReference(shortNumber), w32(0x4010) + w8(0xFB),
         Variant(std::int8_t(-5)), {true, false}},
        {"long word by reference", Variant::typedReference(longWord), w32(0x4013) + w32(4000000000u),
         Variant(4000000000u), {true, false}},
        {"variant by reference", Variant::reference(inner), w32(0x4000) + w32(3) + w32(5), Variant(5), {true, true}},
        {"reference to Empty", Variant::typedReference(empty), w32(0x4000) + w32(0), Variant(), {true, true}},
        {"nil object", Variant::dispatch(nullptr), w32(9) + w32(20) + "NIL_Talvo_Recordset:", Variant::dispatch(nullptr)},
        {"byte array, raw", bytes,
         w32(0x2011) + w32(1) + w32(0) + w32(2) + w32(3) + "\x01\x02\xFF", bytes},
        {"integer array by reference", Variant::typedReference(bytes),
         w32(0x6011) + w32(1) + w32(0) + w32(2) + w32(3) + "\x01\x02\xFF", bytes, {true, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encoded(c.value), c.wire) << c.what;
        VariantFlags flags;
        const Variant back = decoded(c.wire, &flags);
        EXPECT_EQ(back.type(), c.readBack.type()) << c.what;
        // Besides ==, two Empty values, or two objects that both hold nothing, are accepted as
        // matching.
        EXPECT_TRUE(back == c.readBack || (back.isEmpty() && c.readBack.isEmpty()) ||
                    (back.isObject() && !back.toObject() && !c.readBack.toObject()))
            << c.what << ": " << back;
        // Checked case by case above: byRef is set for every type word carrying 0x4000 (0x4003,
        // 0x6011, 0x4000), variant only for the bare 0x4000 that is followed by an inner variant.
        EXPECT_EQ(flags.byRef, c.flags.byRef) << c.what;
        EXPECT_EQ(flags.variant, c.flags.variant) << c.what;
    }
}

// Fixed-size elements travel as the safe array holds them (first index fastest) after a byte count;
// texts one by one as variants, the last index varying fastest.
TEST(VariantCodec, TwoDimensionalArraysTravelRawOrElementByElement)
{
    // Elements are 10*i + j for i in 1..2 and j in 0..1. The wire is 0x2003, 2 dimensions, the low
    // bounds (1, 0), the high bounds (2, 1), a byte count of 16 (four 4-byte integers), then the
    // elements with the first index fastest: (1,0)=10, (2,0)=20, (1,1)=11, (2,1)=21.
    const Variant numbers = array2d(VT_I4, {1, 2}, {0, 1}, [](int i, int j) { return Variant(10 * i + j); });
    const std::string numbersWire = w32(0x2003) + w32(2) + w32(1) + w32(0) + w32(2) + w32(1) + w32(16) +
                                    w32(10) + w32(20) + w32(11) + w32(21);
    EXPECT_EQ(encoded(numbers), numbersWire);
    EXPECT_EQ(decoded(numbersWire), numbers);
    // The decoded array keeps its first low bound of 1 instead of starting at 0.
    EXPECT_EQ(VarArrayLowBound(decoded(numbersWire), 1), 1);

    // Texts get no byte count. After the low bounds (0, 5) and high bounds (1, 6), each element is
    // a whole variant of type 8. They come in the order (0,5), (0,6), (1,5), (1,6), the last index
    // fastest, the reverse of the raw order above.
    const Variant texts = array2d(VT_BSTR, {0, 1}, {5, 6}, [](int i, int j) {
        return Variant(std::string(1, char('a' + i)) + std::to_string(j));
    });
    const std::string textsWire = w32(0x2008) + w32(2) + w32(0) + w32(5) + w32(1) + w32(6) + w32(8) + utf16(u"a5") +
                                  w32(8) + utf16(u"a6") + w32(8) + utf16(u"b5") + w32(8) + utf16(u"b6");
    EXPECT_EQ(encoded(texts), textsWire);
    EXPECT_EQ(decoded(textsWire), texts);
}

// A variant array carries any value, arrays included; empty arrays keep their bounds.
TEST(VariantCodec, VariantArraysNestAndKeepTheirBounds)
{
    // The fifth element is an array of small integers created with bounds 3..2, so it holds no
    // elements; the checks below show it comes back with its type and its high bound of 2 intact.
    const Variant nested = VarArrayOf({Variant(1), Variant("x"), Variant::null(), VarArrayOf({Variant(2.5)}),
                                       VarArrayCreate({3, 2}, VT_I2)});
    const Variant back = decoded(encoded(nested));
    EXPECT_EQ(back, nested);
    EXPECT_EQ(back.type(), VT_ARRAY | VT_VARIANT);
    // VarArrayOf numbers elements from 0, so index 4 is the empty small-integer array and index 2
    // the null.
    EXPECT_EQ(VarArrayGet(back, {4}).type(), VT_ARRAY | VT_I2);
    EXPECT_EQ(VarArrayHighBound(VarArrayGet(back, {4}), 1), 2);
    EXPECT_TRUE(VarIsNull(VarArrayGet(back, {2})));
}

// Types without a value in the wire format are refused before anything is written.
TEST(VariantCodec, TypesWithoutAWireFormRefuseToBeWritten)
{
    // Storage for the two by-reference cases; a reference to an object is refused even though a
    // plain object can travel, as a later test shows.
    Variant object = Variant::dispatch(std::make_shared<TDataDispatch>(nullptr, 1));
    Variant wide = std::int64_t(5);
    // The message gives the whole type word in four hex digits, flags included: an array of 64-bit
    // integers is 0x2000 | 0x14, shown as 2014, and a typed reference to one is 4014.
    struct Case { const char* what; Variant value; std::string message; };
    const std::vector<Case> cases = {
        {"IUnknown", Variant::unknown(nullptr), "Unsupported variant type: 000D"},
        {"decimal", Variant(Decimal::fromInt64(5)), "Unsupported variant type: 000E"},
        {"64-bit integer", Variant(std::int64_t(5)), "Unsupported variant type: 0014"},
        {"64-bit word", Variant(std::uint64_t(5)), "Unsupported variant type: 0015"},
        {"array of 64-bit integers", VarArrayCreate({0, 1}, VT_I8), "Unsupported variant type: 2014"},
        {"array of decimals", VarArrayCreate({0, 1}, VT_DECIMAL), "Unsupported variant type: 200E"},
        {"object by reference", Variant::typedReference(object), "Unsupported variant type: 4009"},
        {"64-bit integer by reference", Variant::typedReference(wide), "Unsupported variant type: 4014"},
    };
    // Each case must throw EInterpreterError; if WriteVariant returns, a failure is added, and any
    // other exception escapes and fails the test.
    for (const Case& c : cases) {
        TDataBlock block;
        try {
            WriteVariant(block, c.value, nullptr);
            ADD_FAILURE() << c.what << ": written";
        } catch (const EInterpreterError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
}

// A nil object and an empty recordset both travel as recordset text; any other object as the index
// the sender keeps it under, which the receiver turns into a proxy.
TEST(VariantCodec, RecordsetsTravelAsTextAndOtherObjectsAsIndexes)
{
    // An opened recordset with one field and no rows; RecordsetToWire gives the text it must
    // travel as, after type 9 and the text's length.
    auto empty = Recordset::Create();
    empty->Fields().Append("Id", adInteger, 0, adFldUpdatable);
    empty->Open();
    const std::string text = RecordsetToWire(empty);
    const std::string wire = encoded(Variant::dispatch(empty));
    EXPECT_EQ(wire, w32(9) + w32(std::uint32_t(text.size())) + text);
    // The recordset is rebuilt from the text alone, with no interpreter, keeping its field and its
    // zero row count.
    const auto back = decoded(wire).objectAs<Recordset>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Fields().Count(), 1);
    EXPECT_EQ(back->RecordCount(), 0);

    // Send returns null for every block, so these interpreters serve only to keep and resolve
    // objects here.
    struct NullSender : ISendDataBlock {
        DataBlockRef Send(const DataBlockRef&, bool) override { return nullptr; }
    };
    TDataBlockInterpreter sender(std::make_shared<NullSender>(), "");
    TDataBlockInterpreter receiver(std::make_shared<NullSender>(), "");
    const Variant object = Variant::dispatch(std::make_shared<TDataDispatch>(nullptr, 99));
    // Any other object, written with an interpreter, becomes type 9, a length of 4 and the slot
    // the sender keeps it under: 0 the first time. Writing the same object again gives slot 1, one
    // slot per write rather than one per object.
    EXPECT_EQ(encoded(object, &sender), w32(9) + w32(4) + w32(0));
    EXPECT_EQ(encoded(object, &sender), w32(9) + w32(4) + w32(1));   // kept again, in the next slot
    // Reading index 1 through a second interpreter yields a TDataDispatch proxy holding that index
    // and reporting itself attached.
    const auto proxy = decoded(w32(9) + w32(4) + w32(1), nullptr, &receiver).objectAs<TDataDispatch>();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->ObjectIndex(), 1);
    EXPECT_TRUE(proxy->IsAttached());
}

// A value that came for a by-reference argument lands in the caller's storage, whatever the
// storage held; a plain target is replaced.
TEST(VariantCodec, StoreIntoReferenceReplacesTheCallersValue)
{
    // Through a typed reference the new text is written into callerText itself.
    Variant callerText = "antes";
    Variant typed = Variant::typedReference(callerText);
    StoreIntoReference(Variant("después"), typed);
    EXPECT_EQ(callerText, Variant("después"));

    // A reference to a variant takes any type: the integer 3 is replaced by an array, then by a
    // null.
    Variant callerAny = 3;
    Variant ref = Variant::reference(callerAny);
    StoreIntoReference(VarArrayOf({Variant(1)}), ref);
    EXPECT_EQ(callerAny.type(), VT_ARRAY | VT_VARIANT);
    StoreIntoReference(Variant::null(), ref);
    EXPECT_TRUE(VarIsNull(callerAny));

    // A target that is no reference is simply assigned.
    Variant plain = 1;
    StoreIntoReference(Variant("x"), plain);
    EXPECT_EQ(plain, Variant("x"));
}

} // namespace
} // namespace kv
