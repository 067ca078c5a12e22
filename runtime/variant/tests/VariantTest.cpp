/*
 * Tests the core Variant value. It covers which OLE type each C++ value takes, Empty, Null and
 * missing, text storage, object sharing, moves, references and type names. Text is held as UTF-8
 * in a block shared by copies, so textValue() returns the same std::string from every copy, which
 * the copy and thread tests check by address. Objects are held through shared_ptr and copied by
 * reference. By-ref variants point at another Variant, whose later changes show through them.
 */
#include "runtime/variant/Variant.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kv {
namespace {

// An Object subclass with a public count, so a change made through one variant can be seen from
// another.
class Counter : public Object {
public:
    std::string className() const override { return "Counter"; }
    int count = 0;
};

TEST(Variant, StaysSmall)
{
    // Fails if the Variant layout grows past 24 bytes.
    EXPECT_LE(sizeof(Variant), 24u);
}

// Each C++ value takes the OLE type of its size and sign.
TEST(Variant, ValuesTakeTheirOleTypes)
{
    struct Case { Variant value; VarTypeCode type; };
    // long maps to VT_I8 just as long long does, and each unsigned width maps to its UI type. Char
    // strings, std::string and char16_t strings all become VT_BSTR.
    for (const auto& c : std::vector<Case>{
             {Variant(), VT_EMPTY}, {Variant::null(), VT_NULL}, {Variant(std::int8_t(1)), VT_I1},
             {Variant(std::uint8_t(1)), VT_UI1}, {Variant(std::int16_t(1)), VT_I2}, {Variant(std::uint16_t(1)), VT_UI2},
             {Variant(1), VT_I4}, {Variant(1u), VT_UI4}, {Variant(1L), VT_I8}, {Variant(1LL), VT_I8}, {Variant(1ULL), VT_UI8},
             {Variant(1.0f), VT_R4}, {Variant(1.0), VT_R8}, {Variant(true), VT_BOOL}, {Variant("x"), VT_BSTR},
             {Variant(std::string("x")), VT_BSTR}, {Variant(u"x"), VT_BSTR}, {Variant(Currency()), VT_CY},
             {Variant(Decimal()), VT_DECIMAL}, {Variant::fromDate(1.5), VT_DATE}, {Variant::error(5), VT_ERROR},
             {Variant(ObjectRef()), VT_DISPATCH}, {Variant::unknown(nullptr), VT_UNKNOWN},
             {VarArrayOf({1, 2}), VT_ARRAY | VT_VARIANT}, {Variant::bytes("ab"), VT_ARRAY | VT_UI1}}) {
        EXPECT_EQ(VarType(c.value), c.type) << c.value;
    }
}

TEST(Variant, BooleansAreMinusOneAndZero)
{
    // True is -1, with all bits set, not 1.
    EXPECT_EQ(Variant(true).toInt32(), -1);
    EXPECT_EQ(Variant(false).toInt32(), 0);
}

TEST(Variant, EmptyAndNullAreDistinct)
{
    const Variant empty, null = Variant::null();
    EXPECT_TRUE(VarIsEmpty(empty));
    EXPECT_FALSE(VarIsNull(empty));
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_FALSE(VarIsEmpty(null));
    // VarIsClear is true for Empty and for a variant holding a null object, but false for Null.
    EXPECT_TRUE(VarIsClear(empty));
    EXPECT_FALSE(VarIsClear(null));
    EXPECT_TRUE(VarIsClear(Variant(ObjectRef())));
    EXPECT_TRUE(VarIsEmptyOrNull(null));
}

TEST(Variant, MissingParameterIsAnErrorVariant)
{
    const Variant missing = Variant::missing();
    EXPECT_EQ(missing.type(), VT_ERROR);
    // A missing parameter is VT_ERROR holding DISP_E_PARAMNOTFOUND, whose unsigned value is
    // 0x80020004.
    EXPECT_EQ(missing.toError(), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(static_cast<std::uint32_t>(missing.toError()), 0x80020004u);
}

TEST(Variant, TextIsUtf8InsideAndUtf16AtTheEdge)
{
    const Variant v(u"Atención");
    EXPECT_EQ(v.textValue(), "Atención");
    // toUtf16 gives back the UTF-16 form, so the non-ASCII character round-trips.
    EXPECT_EQ(v.toUtf16(), u"Atención");
    // A null char pointer is taken as empty text.
    EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).textValue(), "");
}

// Text lives with its count in one block shared by copies: copies read the same characters, the
// std::string of textValue() is made once per text and outlives the variant it was read from as
// long as a copy lives, and embedded NULs and long texts survive.
TEST(Variant, TextIsSharedBetweenCopies)
{
    // The NUL is added as a one-character string so the concatenation keeps it, and the later
    // equality checks show the text is not cut there.
    const std::string longText = std::string("más de quince caracteres, ") + std::string(1, '\0') + "y un NUL";
    std::vector<Variant> copies;
    {
        Variant original(longText);
        // first refers into the shared block, so it stays valid only while some variant still
        // holds that block.
        const std::string& first = original.textValue();
        copies.assign(3, original);
        // All three copies return the same std::string object, so copying did not duplicate the
        // text.
        EXPECT_EQ(&copies[2].textValue(), &first);
    }
    // original is destroyed at the brace, but the copies still hold the block. Popping the third
    // copy leaves two, so kept stays valid.
    const std::string& kept = copies[0].textValue();
    copies.pop_back();
    EXPECT_EQ(kept, longText);
    EXPECT_EQ(copies[1].toString(), longText);
    EXPECT_EQ(Variant(std::string_view()).textValue(), "");
    Variant assigned;
    assigned = copies[0];
    // Clearing the vector leaves assigned as the only holder, and it still reads the full text.
    copies.clear();
    EXPECT_EQ(assigned.textValue(), longText);
}

// Threads reading copies of one text all get the same std::string.
TEST(Variant, TextReadFromManyThreadsAtOnce)
{
    const Variant text(std::string(100, 'x'));
    std::vector<const std::string*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            const Variant copy = text;
            seen[i] = &copy.textValue();
        });
    for (auto& t : threads) t.join();
    // Every address must equal the one text gives after the joins, so the std::string was built
    // only once, however the threads raced.
    for (const std::string* s : seen) EXPECT_EQ(s, &text.textValue());
}

// Copying a variant that holds an object shares the object; it never copies it.
TEST(Variant, ObjectsAreSharedByReference)
{
    auto counter = std::make_shared<Counter>();
    const Variant original(counter);
    Variant copy = original;
    // Writing through copy changes the same Counter that original sees.
    copy.objectAs<Counter>()->count = 7;
    EXPECT_EQ(original.objectAs<Counter>()->count, 7);
    EXPECT_EQ(original.toObject().get(), counter.get());
    // There are three owners: counter, original and copy.
    EXPECT_EQ(counter.use_count(), 3);
    EXPECT_EQ(original.objectAs<Counter>()->className(), "Counter");
    // objectAs on a non-object returns null rather than raising.
    EXPECT_EQ(Variant(1).objectAs<Counter>(), nullptr);
    copy.clear();
    // clear releases copy's share, which leaves two owners.
    EXPECT_EQ(counter.use_count(), 2);
    // Changing Unknown to Dispatch keeps the same object pointer.
    EXPECT_EQ(Variant::unknown(counter).changeType(VT_DISPATCH).toObject(), counter);
}

TEST(Variant, MoveLeavesTheSourceEmpty)
{
    Variant source("text that is long enough not to fit any small buffer");
    Variant target = std::move(source);
    EXPECT_TRUE(source.isEmpty());   // NOLINT(bugprone-use-after-move): moved-from is Empty by contract
    EXPECT_EQ(target.textValue(), "text that is long enough not to fit any small buffer");
    Variant array = VarArrayOf({1, "two"});
    // The same holds for move assignment over a variant that holds text: the moved-from array must
    // end Empty.
    target = std::move(array);
    EXPECT_TRUE(array.isEmpty());    // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(target.array().get({1}).textValue(), "two");
}

// Assigning a variant from an element of its own array must not read freed memory.
TEST(Variant, AssignFromOwnElementIsSafe)
{
    Variant v = VarArrayOf({VarArrayOf({"inner"}), 2});
    // The source element lives in v's own array, which the assignment replaces, so the value has
    // to be taken before that array is released.
    v = v.array().at({0});
    EXPECT_EQ(v.array().get({0}).textValue(), "inner");
    Variant w = VarArrayOf({"kept"});
    // This is the same case with a move: the text is moved out of w's element while that element's
    // array is being replaced.
    w = std::move(w.array().at({0}));
    EXPECT_EQ(w.textValue(), "kept");
}

// A by-ref variant reads its target and writes into it; the target's later changes show through.
TEST(Variant, ReferenceReadsAndWritesThroughToItsTarget)
{
    Variant target(5);
    Variant ref = Variant::reference(target);
    // An untyped reference reports VT_VARIANT with the by-ref flag.
    EXPECT_EQ(VarType(ref), VT_VARIANT | VT_BYREF);
    EXPECT_EQ(ref.toInt32(), 5);
    // writeThrough replaces both the target's value and its type, here Integer with text.
    ref.writeThrough("now text");
    EXPECT_EQ(target.textValue(), "now text");
    // Later reassignments of target show through ref, so ref holds no snapshot.
    target = Variant::null();
    EXPECT_TRUE(VarIsNull(ref));
    target = VarArrayOf({1, 2, 3});
    EXPECT_TRUE(VarIsArray(ref));
    EXPECT_EQ(VarArrayHighBound(ref, 1), 2);
    // A reference to a reference refers to the final target.
    Variant refToRef = Variant::reference(ref);
    refToRef.writeThrough(9);
    EXPECT_EQ(target.toInt32(), 9);
    // A non-reference has no target, so writeThrough raises.
    EXPECT_THROW(Variant(1).writeThrough(2), EVariantInvalidOpError);
}

// A typed reference keeps its type: what is written converts to it, and a failed conversion
// leaves the target as it was.
TEST(Variant, TypedReferenceConvertsWhatItStores)
{
    Variant target(0);
    // typedReference takes target's current type, VT_I4, and keeps it.
    Variant ref = Variant::typedReference(target);
    EXPECT_EQ(VarType(ref), VT_I4 | VT_BYREF);
    EXPECT_EQ(VarTypeAsText(VarType(ref)), "Ref to Integer");
    ref.writeThrough("12");
    EXPECT_EQ(VarType(target), VT_I4);
    EXPECT_EQ(target.toInt32(), 12);
    // 2.5 converts half to even and gives 2.
    ref.writeThrough(2.5);
    EXPECT_EQ(target.toInt32(), 2);
    // The failed conversion raises before anything is written, so target keeps 2.
    EXPECT_THROW(ref.writeThrough("abc"), EVariantTypeCastError);
    EXPECT_EQ(target.toInt32(), 2);
}

TEST(Variant, TypeNamesAreDelphis)
{
    struct Case { VarTypeCode type; const char* name; };
    // A code with no name, 0x18, prints as a dollar sign followed by four hex digits.
    for (auto c : std::vector<Case>{{VT_EMPTY, "Empty"}, {VT_NULL, "Null"}, {VT_I2, "Smallint"}, {VT_I4, "Integer"},
                                    {VT_R4, "Single"}, {VT_R8, "Double"}, {VT_CY, "Currency"}, {VT_DATE, "Date"},
                                    {VT_BSTR, "OleStr"}, {VT_DISPATCH, "Dispatch"}, {VT_ERROR, "Error"},
                                    {VT_BOOL, "Boolean"}, {VT_VARIANT, "Variant"}, {VT_UNKNOWN, "Unknown"},
                                    {VT_DECIMAL, "Decimal"}, {VT_I1, "ShortInt"}, {VT_UI1, "Byte"}, {VT_UI2, "Word"},
                                    {VT_UI4, "LongWord"}, {VT_I8, "Int64"}, {VT_UI8, "UInt64"}, {0x18, "$0018"},
                                    {VT_ARRAY | VT_VARIANT, "Array Variant"}, {VT_ARRAY | VT_UI1, "Array Byte"},
                                    {VT_BYREF | VT_VARIANT, "Ref to Variant"}}) {
        EXPECT_EQ(VarTypeAsText(c.type), c.name) << c.type;
    }
}

TEST(Variant, ClassificationHelpers)
{
    struct Case { Variant value; bool numeric, str, array; };
    for (const auto& c : std::vector<Case>{{Variant(1), true, false, false}, {Variant(true), true, false, false},
                                           {Variant(1.5), true, false, false}, {Variant(Currency()), true, false, false},
                                           {Variant(Decimal()), true, false, false}, {Variant::fromDate(1), false, false, false},
                                           {Variant("1"), false, true, false}, {Variant(), false, false, false},
                                           {Variant::null(), false, false, false}, {VarArrayOf({1}), false, false, true}}) {
        // Booleans, Currency and Decimal count as numeric, while a date does not, and numeric text
        // counts as a string, not a number.
        EXPECT_EQ(VarIsNumeric(c.value), c.numeric) << c.value;
        EXPECT_EQ(VarIsStr(c.value), c.str) << c.value;
        EXPECT_EQ(VarIsArray(c.value), c.array) << c.value;
    }
}

TEST(Variant, VarToStrGivesEmptyTextForNullAndEmpty)
{
    EXPECT_EQ(VarToStr(Variant::null()), "");
    EXPECT_EQ(VarToStr(Variant()), "");
    // VarToStrDef gives its default for Null.
    EXPECT_EQ(VarToStrDef(Variant::null(), "n/a"), "n/a");
    EXPECT_EQ(VarToStr(Variant(true)), "True");
    EXPECT_EQ(VarToStr(Variant(false)), "False");
    EXPECT_EQ(VarToStr(Variant(-42)), "-42");
    // toString raises on Null; only the VarToStr helpers map Null to empty text.
    EXPECT_THROW(Variant::null().toString(), EVariantTypeCastError);
    // VarToStr still raises for an array.
    EXPECT_THROW(VarToStr(VarArrayOf({1})), EVariantTypeCastError);
}

} // namespace
} // namespace kv
