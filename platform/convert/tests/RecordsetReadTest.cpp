/*
 * Tests reading TPerson objects from a recordset instead of a variant array. The converter's
 * column numbers index the recordset's fields, and a chapter field holds a child recordset that
 * the list converter reads. Nullable fields show that Null values create the object but set
 * nothing in it. SetRecordset supplies the source and ToObjects reads it.
 */
#include "platform/convert/TConvertInfo.h"

#include "platform/convert/tests/TestClasses.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using testing::TAddress;
using testing::TPerson;
using testing::TPhone;

// Kinds are numbered 1, 2, ... in order of the numbers given; an empty list gives an open
// recordset with no rows.
RecordsetRef phones(std::initializer_list<const char*> numbers)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Number", adVarWChar, 20);
    rs->Fields().Append("Kind", adInteger);
    rs->Open();
    std::int32_t kind = 0;
    for (const char* n : numbers) rs->LoadRow({Variant(n), Variant(++kind)});
    return rs;
}

// One record per person: Id, Name, address code, street, and a chapter of phones. The first two
// records repeat the same address.
RecordsetRef people()
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Id", adInteger);
    rs->Fields().Append("Name", adVarWChar, 40, adFldIsNullable);
    rs->Fields().Append("Code", adInteger, 0, adFldIsNullable);
    rs->Fields().Append("Street", adVarWChar, 40, adFldIsNullable);
    rs->Fields().Append("Phones", adChapter, 0, adFldIsChapter);
    rs->Open();
    rs->LoadRow({Variant(1), Variant("Ana"), Variant(10), Variant("Mayor"), Variant(ObjectRef(phones({"555", "556"})))});
    rs->LoadRow({Variant(2), Variant("Luis"), Variant(10), Variant("Mayor"), Variant(ObjectRef(phones({})))});
    rs->LoadRow({Variant(3), Variant::null(), Variant::null(), Variant::null(), Variant(ObjectRef(phones({"7"})))});
    return rs;
}

TEST(ConvertInfoFromRecordset, ReadsOneObjectPerRecordWithChaptersForLists)
{
    // Columns {0, 1, 4, 2} map Id, Name, Phones and Address to fields Id, Name, Phones and Code.
    // The address converter reads fields 2 and 3 keyed by Code, so the first two records, both
    // with code 10, share one address.
    TConvertInfo top(TPerson::staticClassInfo(), "", {0, 1, 4, 2}, {"Id", "Name", "Phones", "Address"});
    top.AddNested(TAddress::staticClassInfo(), {"Code", "Street"}, "Code", "Address", top, {2, 3});
    top.AddNested(TPhone::staticClassInfo(), {"Number", "Kind"}, "", "Phones", top, {0, 1});
    top.SetRecordset(people());
    auto list = top.ToObjects();
    ASSERT_EQ(list->Count(), 3);
    auto person = [&](int i) { return std::static_pointer_cast<TPerson>(list->Items[i]); };
    EXPECT_EQ(person(0)->Name, "Ana");
    ASSERT_NE(person(0)->Phones, nullptr);
    ASSERT_EQ(person(0)->Phones->Count(), 2);
    EXPECT_EQ(std::static_pointer_cast<TPhone>(person(0)->Phones->Items[1])->Number, "556");
    // An empty chapter gives an empty list, whereas an Empty array cell gives no list.
    EXPECT_EQ(person(1)->Phones->Count(), 0);
    ASSERT_NE(person(0)->Address, nullptr);
    EXPECT_EQ(person(0)->Address, person(1)->Address);   // same key, one object
    // Null values make the object but set nothing.
    ASSERT_NE(person(2)->Address, nullptr);
    EXPECT_NE(person(2)->Address, person(0)->Address);
    EXPECT_EQ(person(2)->Address->Street, "");
    EXPECT_EQ(person(2)->Name, "");
}

// A recordset that was never opened reads as zero objects, not as an error.
TEST(ConvertInfoFromRecordset, AClosedRecordsetGivesNoObjects)
{
    TConvertInfo top(TPerson::staticClassInfo(), "", {0}, {"Id"});
    top.SetRecordset(Recordset::Create());
    EXPECT_EQ(top.ToObjects()->Count(), 0);
}

} // namespace
} // namespace kv
