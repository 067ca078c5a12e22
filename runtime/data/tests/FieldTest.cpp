// Field definitions and lookups: append only while closed, lookups ignoring case with one Unicode
// fold, duplicates found first, natural sizes of fixed types, named properties.

#include "runtime/data/tests/TestRecordsets.h"

namespace kv::testing {
namespace {

// Name lookup ignores case across accented letters (ñ/Ñ, ó/Ó) but treats an accented letter as a
// different letter, so "Codigo" is not found. With both "Código" and "CÓDIGO" appended, any casing
// finds the first one: index 1, size 10. The second is reachable only by index.
TEST(RecordsetFields, LookupIgnoresCaseAndFindsTheFirstOfDuplicates)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Ñandú", adInteger);
    rs->Fields().Append("Código", adVarChar, 10);
    rs->Fields().Append("CÓDIGO", adVarChar, 20);
    EXPECT_EQ(rs->Fields().IndexOf("ñANDÚ"), 0);
    EXPECT_EQ(rs->Fields().IndexOf("código"), 1);
    EXPECT_EQ(rs->Fields()["CóDiGo"].DefinedSize(), 10);
    EXPECT_EQ(rs->Fields()[2].Name(), "CÓDIGO");
    EXPECT_EQ(rs->Fields().IndexOf("Codigo"), -1);   // accents are not case
    // A missing name raises EOleException carrying the item-not-found code, its standard message
    // and the source "ADODB.Fields". The index checks that follow show that 3 (one past the three
    // fields) and -1 raise the same code.
    try {
        rs->Fields().Item("nope");
        ADD_FAILURE();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), adErrItemNotFound);
        EXPECT_EQ(e.Message(), kTextItemNotFound);
        EXPECT_EQ(e.Source(), "ADODB.Fields");
    }
    EXPECT_EQ(oleErrorOf([&] { rs->Fields().Item(3); }), adErrItemNotFound);
    EXPECT_EQ(oleErrorOf([&] { rs->Fields().Item(-1); }), adErrItemNotFound);
}

// Append normalizes what it is given. A fixed type such as adInteger reports size 4 whatever size
// was passed, and adFldUnspecified reads back as adFldDefault. An unknown type or a negative size
// raises. Delete by name ignores case, so "a" removes "A". Once the recordset is open, Append,
// Delete and a second Open raise adErrObjectOpen.
TEST(RecordsetFields, DefinitionsAreFixedOnceOpen)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("A", adInteger, 99, adFldUnspecified);
    rs->Fields().Append("B", adVarChar, 30, adFldUpdatable | adFldIsNullable);
    EXPECT_EQ(rs->Fields()["A"].DefinedSize(), 4);   // fixed types report their natural size
    EXPECT_EQ(rs->Fields()["A"].Attributes(), adFldDefault);
    EXPECT_EQ(rs->Fields()["B"].Attributes(), adFldUpdatable | adFldIsNullable);
    EXPECT_EQ(oleErrorOf([&] { rs->Fields().Append("C", static_cast<DataTypeEnum>(999)); }), adErrInvalidArgument);
    EXPECT_EQ(oleErrorOf([&] { rs->Fields().Append("C", adVarChar, -1); }), adErrInvalidArgument);
    rs->Fields().Delete("a");
    EXPECT_EQ(rs->Fields().Count(), 1);
    rs->Open();
    EXPECT_EQ(oleErrorOf([&] { rs->Fields().Append("C", adInteger); }), adErrObjectOpen);
    EXPECT_EQ(oleErrorOf([&] { rs->Fields().Delete(0); }), adErrObjectOpen);
    EXPECT_EQ(oleErrorOf([&] { rs->Open(); }), adErrObjectOpen);
}

// Named properties set on a FieldDef before Append survive into the open field, and recordset
// properties work the same way. Lookup ignores case, a missing name gives Empty rather than
// raising, and IndexOf follows the order of append.
TEST(RecordsetFields, NamedPropertiesIgnoreCase)
{
    FieldDef def;
    def.name = "Id";
    def.type = adInteger;
    def.properties.append("ISAUTOINCREMENT", Variant(true));
    def.properties.append("BaseColumnName", Variant("IdUsuario"));
    auto rs = Recordset::Create();
    rs->Fields().Append(def);
    rs->Properties().set("Unique Table", Variant("Usuario"));
    rs->Open();
    const auto& props = rs->Fields()[0].Properties();
    EXPECT_EQ(props.Value("isAutoIncrement"), Variant(true));
    EXPECT_EQ(props.Value("basecolumnname"), Variant("IdUsuario"));
    EXPECT_TRUE(props.Value("BaseTableName").isEmpty());
    EXPECT_EQ(props.IndexOf("BASECOLUMNNAME"), 1);
    EXPECT_EQ(rs->Properties().Value("unique table"), Variant("Usuario"));
}

// ActualSize counts UTF-16 units for wide text, bytes for binary, the natural size for fixed
// types, and 0 for Null. For "año𝄞" the letters a, ñ and o take one unit each and the clef takes
// two, giving 5.
TEST(RecordsetFields, ActualSizeCountsCharactersAndBytes)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("T", adVarWChar, 10, kNullable);
    rs->Fields().Append("B", adVarBinary, 10, kNullable);
    rs->Fields().Append("I", adInteger, 0, kNullable);
    rs->Open();
    rs->AddNew(std::vector<Variant>{Variant("T"), Variant("B"), Variant("I")},
               std::vector<Variant>{Variant("año𝄞"), Variant::bytes("xyz"), Variant(5)});
    EXPECT_EQ(rs->Fields()["T"].ActualSize(), 5);   // UTF-16 units: the clef is a surrogate pair
    EXPECT_EQ(rs->Fields()["B"].ActualSize(), 3);
    EXPECT_EQ(rs->Fields()["I"].ActualSize(), 4);
    rs->setValue("T", Variant::null());
    EXPECT_EQ(rs->Fields()["T"].ActualSize(), 0);
}

} // namespace
} // namespace kv::testing
