/*
 * Tests TConvertInfo, which writes a list of published objects into a two-dimensional variant
 * array and reads such an array back into new objects. Each listed property gets the column given
 * for it, and each object gets one row. A converter may carry nested converters added with
 * AddNested: a single-object property is flattened into extra columns of the parent's row, while a
 * list property becomes a nested array in its own cell. Writing goes SetObjects then GetArray, and
 * reading goes ReadArray or SetArray then ToObjects. The tests also cover key properties that
 * merge repeated nested rows, empty cells, unfitting values and arrays of the wrong shape.
 */
#include "platform/convert/TConvertInfo.h"

#include "platform/convert/tests/TestClasses.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using testing::phone;
using testing::TAddress;
using testing::TPerson;
using testing::TPhone;

// Columns: 0 Id, 1 Name, 2 Tags, 3 Address (served by the nested converter: columns 5 and 6),
// 4 Phones (a nested array per row).
struct PersonConverter {
    // Maps Id, Name, Tags, Address and Phones to columns 0 to 4 with no key property. With the
    // address columns 5 and 6 added, a written array spans columns 0 to 6, as the bounds check in
    // the write test shows.
    TConvertInfo top{TPerson::staticClassInfo(), "", {0, 1, 2, 3, 4}, {"Id", "Name", "Tags", "Address", "Phones"}};
    // Declared after top because members are initialised in declaration order, and the initialiser
    // list calls top.AddNested to bind these references.
    TConvertInfo& address;
    TConvertInfo& phones;
    // addressKey becomes the key property of the address converter, so rows sharing that value can
    // share one address; the default empty key merges nothing. The phone columns 0 and 1 index the
    // nested array in the Phones cell, not the parent's row.
    explicit PersonConverter(std::string_view addressKey = "")
        : address(top.AddNested(TAddress::staticClassInfo(), {"Code", "Street"}, addressKey, "Address", top, {5, 6})),
          phones(top.AddNested(TPhone::staticClassInfo(), {"Number", "Kind"}, "", "Phones", top, {0, 1}))
    {
    }
};

std::shared_ptr<TPerson> person(std::int32_t id, std::string name)
{
    auto p = std::make_shared<TPerson>();
    p->Id = id;
    p->Name = std::move(name);
    return p;
}

// Indexes are (column, row), the order used by every array in these tests.
const Variant& at(const Variant& array, std::int32_t column, std::int32_t row)
{
    return array.array().at({column, row});
}

// Names are upper-cased, and the list stops at the first name with a blank, so "Weight" after "not
// a name" is dropped. The key "name" matches "NAME" regardless of case, but "Weight" is not among
// the kept names and gives an empty key.
TEST(ConvertInfo, NamesAreKeptInUpperCaseUpToTheFirstNameWithABlank)
{
    TConvertInfo converter(TPerson::staticClassInfo(), "name", {0, 1, 2}, {"Id", "Name", "not a name", "Weight"});
    EXPECT_EQ(converter.Names(), (std::vector<std::string>{"ID", "NAME"}));
    EXPECT_EQ(converter.KeyProperty(), "NAME");
    TConvertInfo other(TPerson::staticClassInfo(), "Weight", {0}, {"Id"});
    EXPECT_EQ(other.KeyProperty(), "");
}

// The nest kind follows the parent's property: Address is an object property, so SingleObject, and
// Phones is an object list, so List. Passing a parent other than the converter AddNested is called
// on throws EListError.
TEST(ConvertInfo, NestedConvertersKnowTheirKindFromTheParentsProperty)
{
    PersonConverter c;
    EXPECT_EQ(c.address.NestKind(), TAbstractConvertInfo::SingleObject);
    EXPECT_EQ(c.address.PropertyName(), "ADDRESS");
    EXPECT_EQ(c.phones.NestKind(), TAbstractConvertInfo::List);
    TConvertInfo stranger(TPerson::staticClassInfo(), "", {0}, {"Id"});
    EXPECT_THROW(c.top.AddNested(TPhone::staticClassInfo(), {"Number"}, "", "Phones", stranger, {0}), EListError);
}

// Ana has an address and two phones, and Luis has neither. Ana's address fields land in columns 5
// and 6 of row 0. Her Phones cell holds a 2x2 array of (Number, Kind) by phone, so its cell (0, 1)
// is the second number, "556". Reading the array back rebuilds the address and the phone list from
// those same cells.
TEST(ConvertInfo, WritesOneRowPerObjectWithNestedObjectsFlattenedAndListsNested)
{
    PersonConverter c;
    auto ana = person(1, "Ana");
    ana->Address = std::make_shared<TAddress>();
    ana->Address->Code = 10;
    ana->Address->Street = "Mayor";
    ana->Phones = std::make_shared<ObjectList>();
    ana->Phones->Items = {phone("555", 1), phone("556", 2)};
    auto luis = person(2, "Luis");
    c.top.SetObjects({ana, luis});
    Variant array = c.top.GetArray();

    ASSERT_EQ(array.type(), VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(array.array().bounds(), (std::vector<ArrayBound>{{0, 6}, {0, 1}}));
    EXPECT_EQ(at(array, 0, 0), Variant(std::int32_t(1)));
    EXPECT_EQ(at(array, 1, 1), Variant("Luis"));
    EXPECT_TRUE(at(array, 3, 0).isEmpty());   // the object itself travels in the nested columns
    EXPECT_EQ(at(array, 5, 0), Variant(std::int32_t(10)));
    EXPECT_EQ(at(array, 6, 0), Variant("Mayor"));
    EXPECT_TRUE(at(array, 5, 1).isEmpty());
    const Variant& phones = at(array, 4, 0);
    ASSERT_TRUE(phones.isArray());
    EXPECT_EQ(phones.array().bounds(), (std::vector<ArrayBound>{{0, 1}, {0, 1}}));
    EXPECT_EQ(at(phones, 0, 1), Variant("556"));
    EXPECT_TRUE(at(array, 4, 1).isEmpty());

    auto back = c.top.ReadArray(array);
    ASSERT_EQ(back->Count(), 2);
    auto ana2 = std::dynamic_pointer_cast<TPerson>(back->Items[0]);
    ASSERT_NE(ana2, nullptr);
    EXPECT_EQ(ana2->Name, "Ana");
    ASSERT_NE(ana2->Address, nullptr);
    EXPECT_EQ(ana2->Address->Street, "Mayor");
    ASSERT_NE(ana2->Phones, nullptr);
    ASSERT_EQ(ana2->Phones->Count(), 2);
    EXPECT_EQ(std::static_pointer_cast<TPhone>(ana2->Phones->Items[1])->Kind, 2);
    EXPECT_EQ(ana2->InitializeCalls, 1);   // objects made by the reader are initialised once
    auto luis2 = std::static_pointer_cast<TPerson>(back->Items[1]);
    EXPECT_EQ(luis2->Address, nullptr);
    EXPECT_EQ(luis2->Phones, nullptr);   // an Empty cell gives no list
}

// Two tags are written as a one-dimensional array with bounds {0, 1}. An empty StringList is
// written as Null rather than Empty and reads back as no list at all. This test reads through
// SetArray then ToObjects instead of ReadArray.
TEST(ConvertInfo, StringListsTravelAsOneDimensionalArraysAndEmptyOnesAsNull)
{
    TConvertInfo converter(TPerson::staticClassInfo(), "", {0, 1}, {"Id", "Tags"});
    auto withTags = person(1, "");
    withTags->Tags = std::make_shared<StringList>();
    withTags->Tags->Lines = {"uno", "dos"};
    auto emptyTags = person(2, "");
    emptyTags->Tags = std::make_shared<StringList>();
    converter.SetObjects({withTags, emptyTags});
    Variant array = converter.GetArray();

    const Variant& tags = at(array, 1, 0);
    ASSERT_TRUE(tags.isArray());
    EXPECT_EQ(tags.array().bounds(), (std::vector<ArrayBound>{{0, 1}}));
    EXPECT_EQ(tags.array().getFlat(1), Variant("dos"));
    EXPECT_TRUE(at(array, 1, 1).isNull());

    converter.SetArray(array);
    auto back = converter.ToObjects();
    ASSERT_EQ(back->Count(), 2);
    auto first = std::static_pointer_cast<TPerson>(back->Items[0]);
    ASSERT_NE(first->Tags, nullptr);
    EXPECT_EQ(first->Tags->Lines, (std::vector<std::string>{"uno", "dos"}));
    EXPECT_EQ(std::static_pointer_cast<TPerson>(back->Items[1])->Tags, nullptr);
}

// With no nested converter for Address, column 1 is written Empty and the address is not carried,
// so the read object has none.
TEST(ConvertInfo, AnObjectPropertyWithoutNestedConverterTravelsAsEmptyAndComesBackUnset)
{
    TConvertInfo converter(TPerson::staticClassInfo(), "", {0, 1}, {"Id", "Address"});
    auto p = person(3, "");
    p->Address = std::make_shared<TAddress>();
    converter.SetObjects({p});
    Variant array = converter.GetArray();
    EXPECT_TRUE(at(array, 1, 0).isEmpty());
    auto back = converter.ReadArray(array);
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(std::static_pointer_cast<TPerson>(back->Items[0])->Address, nullptr);
}

// With "Code" as the address key, rows 0 and 1 both hold code 10 and get one shared TAddress,
// while row 2 holds 11 and gets another. Sharing holds only within one read.
TEST(ConvertInfo, RowsRepeatingANestedKeyShareOneObject)
{
    PersonConverter c("Code");
    Variant array = VarArrayCreate({0, 6, 0, 2}, VT_VARIANT);
    const std::int32_t codes[] = {10, 10, 11};
    for (std::int32_t row = 0; row < 3; ++row) {
        array.array().at({0, row}) = Variant(row + 1);
        array.array().at({5, row}) = Variant(codes[row]);
    }
    auto back = c.top.ReadArray(array);
    ASSERT_EQ(back->Count(), 3);
    auto address = [&](int i) { return std::static_pointer_cast<TPerson>(back->Items[i])->Address; };
    ASSERT_NE(address(0), nullptr);
    EXPECT_EQ(address(0), address(1));
    EXPECT_NE(address(0), address(2));
    // A new read makes new objects.
    auto again = c.top.ReadArray(array);
    EXPECT_NE(std::static_pointer_cast<TPerson>(again->Items[0])->Address, address(0));
}

// GetArray with no objects gives Empty. Only row 1 holds a value here. The plain converter keeps
// row 0 as a null item, so it returns two items. The converter with nested converters drops the
// all-empty row 0 and returns only Eva. An Empty variant reads as zero items.
TEST(ConvertInfo, EmptyListsAndEmptyRows)
{
    TConvertInfo plain(TPerson::staticClassInfo(), "", {0, 1}, {"Id", "Name"});
    EXPECT_TRUE(plain.GetArray().isEmpty());   // no objects
    Variant array = VarArrayCreate({0, 1, 0, 1}, VT_VARIANT);
    array.array().at({0, 1}) = Variant(5);
    // Without nested converters a row with no values is an empty entry...
    auto back = plain.ReadArray(array);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Items[0], nullptr);
    // ...with nested converters it is left out.
    PersonConverter c;
    Variant wide = VarArrayCreate({0, 6, 0, 1}, VT_VARIANT);
    wide.array().at({1, 1}) = Variant("Eva");
    auto nestedBack = c.top.ReadArray(wide);
    ASSERT_EQ(nestedBack->Count(), 1);
    EXPECT_EQ(std::static_pointer_cast<TPerson>(nestedBack->Items[0])->Name, "Eva");
    EXPECT_EQ(plain.ReadArray(Variant()).get()->Count(), 0);
}

// Cells that do not fit are skipped rather than raised as errors: "not a number" leaves Id at 0
// and Null leaves Name empty, while 2.5 still sets Weight.
TEST(ConvertInfo, CellsThatDoNotFitLeaveThePropertyUnchanged)
{
    TConvertInfo converter(TPerson::staticClassInfo(), "", {0, 1, 2}, {"Id", "Name", "Weight"});
    Variant array = VarArrayCreate({0, 2, 0, 0}, VT_VARIANT);
    array.array().at({0, 0}) = Variant("not a number");
    array.array().at({1, 0}) = Variant::null();
    array.array().at({2, 0}) = Variant(2.5);
    auto back = converter.ReadArray(array);
    auto p = std::static_pointer_cast<TPerson>(back->Items.at(0));
    EXPECT_EQ(p->Id, 0);
    EXPECT_EQ(p->Name, "");
    EXPECT_EQ(p->Weight, 2.5);
}

// A one-dimensional array throws, and so does a two-dimensional one with only columns 0 and 1 for
// three listed columns.
TEST(ConvertInfo, AnArrayOfTheWrongShapeIsAClearError)
{
    TConvertInfo converter(TPerson::staticClassInfo(), "", {0, 1, 2}, {"Id", "Name", "Weight"});
    EXPECT_THROW(converter.ReadArray(VarArrayOf({Variant(1), Variant(2)})), EVariantBadIndexError);
    EXPECT_THROW(converter.ReadArray(VarArrayCreate({0, 1, 0, 0}, VT_VARIANT)), EVariantBadIndexError);
}

} // namespace
} // namespace kv
