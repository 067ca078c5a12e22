#include "platform/db/HexText.h"
#include "platform/db/TKvDB.h"
#include "runtime/data/RecordsetErrors.h"

#include "RecordsetFixtures.h"

#include <gtest/gtest.h>

namespace {

using kv::TKvDB;
using kv::TTalvoRecordset;
using kv::Variant;
using namespace kv::testing;

// A recordset with a pending deletion, insertion and change reads back from its hex text with all
// three still pending, and with the original values of the changed row.
TEST(HexRecordset, RoundTripKeepsPendingChanges)
{
    auto rs = makeCustomersWithPendingChanges();
    const std::string hex = TTalvoRecordset::RecordsetToHexText(Variant::dispatch(rs));
    EXPECT_EQ(hex, kv::TextToHex(rs->SaveToBytes()));
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    auto back = TTalvoRecordset::HexTextToRecordset(hex);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->CursorType(), kv::adOpenStatic);
    EXPECT_EQ(back->LockType(), kv::adLockBatchOptimistic);
    EXPECT_EQ(snapshot(*back), snapshot(*rs));
    moveToId(*back, 2);
    EXPECT_EQ(back->Status(), kv::adRecModified);
    EXPECT_EQ(back->Fields()["Nombre"].OriginalValue(), Variant("Bea"));
}

TEST(HexRecordset, NoRecordsetGivesEmptyTextAndBack)
{
    EXPECT_EQ(TTalvoRecordset::RecordsetToHexText(Variant()), "");
    EXPECT_EQ(TTalvoRecordset::RecordsetToHexText(Variant(12)), "");
    EXPECT_EQ(TTalvoRecordset::HexTextToRecordset(""), nullptr);
}

// A damaged text is refused whole: it never reads back as a smaller or altered recordset.
TEST(HexRecordset, DamagedTextIsRefused)
{
    auto rs = makeCustomersWithPendingChanges();
    const std::string hex = TTalvoRecordset::RecordsetToHexText(*rs);
    std::string badDigit = hex;
    badDigit[hex.size() / 2] = 'G';
    for (const std::string& text : {hex.substr(0, hex.size() - 1), hex.substr(0, hex.size() - 2),
                                    hex.substr(0, hex.size() / 2), badDigit, hex + " ", std::string("ZZ")})
        EXPECT_THROW(TTalvoRecordset::HexTextToRecordset(text), kv::ERecordsetFormatError) << text.size();
}

// Only a whole recordset's text is taken for one: the recognition that decides whether an XML text
// comes back as a recordset refuses a text cut by one digit or grown by one, whatever its start.
TEST(HexRecordset, OnlyAnEvenTextWithTheSignatureIsARecordsetText)
{
    const std::string hex = TTalvoRecordset::RecordsetToHexText(*makeCustomers());
    struct Case { std::string text; bool recognised; };
    for (const auto& c : std::vector<Case>{{hex, true},
                                           {hex.substr(0, hex.size() - 1), false},
                                           {hex + "0", false},
                                           {hex.substr(0, 9), false},
                                           {hex.substr(0, 7), false},
                                           {"00" + hex, false}})
        EXPECT_EQ(TTalvoRecordset::IsHexRecordsetText(c.text), c.recognised) << c.text.size();
}

TEST(HexRecordset, VarToRecordsetFindsTheRecordset)
{
    auto rs = makeCustomers();
    Variant held = Variant::dispatch(rs);
    EXPECT_EQ(TKvDB::VarToRecordset(held), rs);
    EXPECT_EQ(TKvDB::VarToRecordset(Variant::reference(held)), rs);
    EXPECT_EQ(TKvDB::VarToRecordset(Variant::unknown(rs)), rs);
    EXPECT_EQ(TKvDB::VarToRecordset(Variant()), nullptr);
    EXPECT_EQ(TKvDB::VarToRecordset(Variant::dispatch(nullptr)), nullptr);

    struct NotARecordset : kv::Object {
        std::string className() const override { return "Other"; }
    };
    EXPECT_THROW(TKvDB::VarToRecordset(Variant::dispatch(std::make_shared<NotARecordset>())), kv::EIntfCastError);
    EXPECT_THROW(TKvDB::VarToRecordset(Variant(3)), kv::EVariantTypeCastError);
}

TEST(HexRecordset, FieldIndexIgnoresCase)
{
    auto rs = makeCustomers();
    EXPECT_EQ(TKvDB::FieldIndex(rs, "nombre"), 1);
    EXPECT_EQ(TKvDB::FieldIndex(rs, "ACTIVO"), 4);
    EXPECT_EQ(TKvDB::FieldIndex(rs, "Apellido"), -1);
    EXPECT_EQ(TKvDB::FieldIndex(kv::RecordsetRef(), "Id"), -1);
}

TEST(HexRecordset, NavigationMovesOnlyWhenThereAreRecords)
{
    EXPECT_FALSE(TKvDB::HasRecords(kv::RecordsetRef()));
    TKvDB::MoveFirst(kv::RecordsetRef());
    TKvDB::MoveNext(kv::RecordsetRef());

    auto rs = makeCustomers();
    EXPECT_FALSE(TKvDB::HasRecords(rs));
    TKvDB::MoveNext(rs);   // an empty recordset is at BOF and EOF: nothing to move

    addCustomer(*rs, 1, "Ana", 1);
    addCustomer(*rs, 2, "Bea", 2);
    TKvDB::MoveFirst(rs);
    EXPECT_EQ(rs->Value("Id"), Variant(1));
    TKvDB::MoveNext(rs);
    EXPECT_EQ(rs->Value("Id"), Variant(2));
    TKvDB::MoveNext(rs);
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(TKvDB::HasRecords(rs));   // at the end, but not at both ends
}

} // namespace
