// Field values and texts: conversions of each kind, display formats, invalid texts, Null, and the
// fields a dataset makes from its recordset's columns.

#include "runtime/dataset/tests/DataSetFixture.h"

namespace kv::testing {
namespace {

// One recordset column per kind, a value assigned through setText, the stored value's text, and the
// display text with a DisplayFormat.
TEST(FieldKinds, TextsGoInAndComeOutByKind)
{
    // The format settings are shared state that every case below parses and formats with, so they
    // are reset first.
    formatSettings() = FormatSettings();   // '.' decimals, ',' thousands, dd/mm/yyyy
    // Each case gives a column kind, the text passed to setText, a DisplayFormat, the expected
    // Text() and the expected DisplayText().
    struct Case { DataTypeEnum column; const char* typed; const char* format; const char* text; const char* shown; };
    // Some cases to note: "fa" is taken as False. "05/03/2024 14:30" is read day first, gains
    // seconds in Text, and is shown rearranged by the format. adNumeric keeps all 19 decimals, and
    // "0.00" rounds only the displayed text.
    const std::vector<Case> cases = {
        {adInteger, "1234", "#,##0", "1234", "1,234"},
        {adBigInt, "9000000000", "", "9000000000", "9000000000"},
        {adDouble, "3.5", "0.00", "3.5", "3.50"},
        {adCurrency, "12345678901.2345", "", "12345678901.2345", "12345678901.2345"},
        {adNumeric, "0.1234567890123456789", "0.00", "0.1234567890123456789", "0.12"},
        {adBoolean, "fa", "", "False", "False"},
        {adDBTimeStamp, "05/03/2024 14:30", "yyyy-mm-dd hh:nn", "05/03/2024 14:30:00", "2024-03-05 14:30"},
        {adDBDate, "05/03/2024", "", "05/03/2024", "05/03/2024"},
        {adVarWChar, "texto", "", "texto", "texto"},
    };
    for (const auto& c : cases) {
        // Each case builds a fresh recordset with one nullable column V, and the dataset makes V's
        // field from that column.
        auto rs = Recordset::Create();
        rs->Fields().Append("V", c.column, 0, kNullable);
        rs->Open();
        TDataSet ds;
        ds.setRecordset(rs);
        ds.Open();
        TField& field = ds.Fields(0);
        // DisplayFormat is set before Append and changes only DisplayText, never Text.
        field.setDisplayFormat(c.format);
        ds.Append();
        field.setText(c.typed);
        ds.Post();
        EXPECT_EQ(field.Text(), c.text) << c.typed;
        EXPECT_EQ(field.DisplayText(), c.shown) << c.typed;
    }
}

// A currency field with a precision refuses values beyond what the column holds (Precision digits,
// Size of them after the point), by value and by text, and keeps its old value; without a precision,
// any currency fits.
TEST(FieldKinds, ACurrencyFieldRefusesValuesBeyondItsPrecision)
{
    formatSettings() = FormatSettings();
    // The allowed range is plus or minus (10^(precision-size) - 10^-size). For precision 5 and
    // size 2 that is 10^3 - 0.01 = 999.99. For 19 and 4 it leaves 15 integer digits, so
    // "123456789012345" fits.
    struct Case { int precision; int size; const char* typed; const char* error; };
    const std::vector<Case> cases = {
        {5, 2, "999.99", ""},
        {5, 2, "-999.99", ""},
        {5, 2, "999.999", "999.999 is not a valid value for field 'V'. The allowed range is -999.99 to 999.99"},
        {5, 2, "1000", "1000 is not a valid value for field 'V'. The allowed range is -999.99 to 999.99"},
        {5, 2, "-1000.5", "-1000.5 is not a valid value for field 'V'. The allowed range is -999.99 to 999.99"},
        {4, 4, "0.5", ""},
        {4, 4, "1", "1 is not a valid value for field 'V'. The allowed range is -0.9999 to 0.9999"},
        {0, 0, "12345678901.5", ""},
        {19, 4, "123456789012345", ""},
    };
    for (const auto& c : cases) {
        auto rs = Recordset::Create();
        rs->Fields().Append("V", adCurrency, 0, kNullable);
        rs->Open();
        // The row is preloaded with 7, so a refused value can be checked against the value kept.
        rs->LoadRow({Variant(Currency::fromInt64(7))});
        rs->MoveFirst();
        TDataSet ds;
        // The persistent TBCDField is bound to column V by name when the dataset opens.
        auto& field = ds.AddField(ProductsDataSet::named<TBCDField>("V"));
        field.setPrecision(c.precision);
        field.setSize(c.size);
        ds.setRecordset(rs);
        ds.Open();
        ds.Edit();
        // The text path and the float path give the same error, or "" when the value fits.
        EXPECT_EQ(databaseErrorOf([&] { field.setText(c.typed); }), c.error) << c.typed;
        EXPECT_EQ(databaseErrorOf([&] { field.setAsFloat(std::stod(c.typed)); }), c.error) << c.typed;
        if (*c.error) {
            EXPECT_EQ(field.AsInteger(), 7) << c.typed;
        }
    }
}

TEST(FieldKinds, ValuesKeepTheFieldsOwnType)
{
    ProductsDataSet ds;
    ds.Open();
    ds.Edit();
    // The leading space is accepted and the value is stored as a 4-byte integer (VT_I4). The
    // string variant becomes a float, and the integer 12 becomes the string "12" that Post writes.
    ds.id.setAsString(" 7");
    ds.price.setAsVariant(Variant("2.75"));
    ds.name.setAsInteger(12);
    EXPECT_EQ(ds.id.AsVariant().type(), VT_I4);
    EXPECT_EQ(ds.price.AsFloat(), 2.75);
    EXPECT_EQ(ds.name.AsVariant().type(), VT_BSTR);
    ds.Post();
    EXPECT_EQ(ds.Recordset()->Value("NAME").toString(), "12");
}

TEST(FieldKinds, TextThatIsNotAValueIsRefusedAndTheOldValueStays)
{
    ProductsDataSet ds;
    ds.Open();
    ds.Edit();
    // A text that does not parse is refused and the old ID 1 stays.
    EXPECT_EQ(databaseErrorOf([&] { ds.id.setText("12a"); }), "'12a' is not a valid integer value for field 'ID'");
    EXPECT_EQ(databaseErrorOf([&] { ds.price.setText("x"); }), "'x' is not a valid floating point value for field 'PRICE'");
    EXPECT_EQ(ds.id.AsInteger(), 1);
}

TEST(FieldKinds, NullReadsAsEmptyAndZero)
{
    ProductsDataSet ds;
    ds.Open();
    ds.Edit();
    ds.price.Clear();
    // For a numeric field an empty text is stored as Null. Null reads as "" and 0 through every
    // accessor.
    ds.id.setText("");   // an empty text clears a number
    EXPECT_TRUE(ds.price.IsNull());
    EXPECT_TRUE(ds.id.IsNull());
    EXPECT_EQ(ds.price.AsString(), "");
    EXPECT_EQ(ds.price.DisplayText(), "");
    EXPECT_EQ(ds.price.AsFloat(), 0.0);
    EXPECT_EQ(ds.id.AsInteger(), 0);
    ds.name.setText("");   // but an empty text is a text
    EXPECT_FALSE(ds.name.IsNull());
}

// OnValidate sees the new value and may refuse it (the old one stays); OnChange follows a stored one.
TEST(FieldEvents, ValidateCanRefuseAndChangeFollows)
{
    ProductsDataSet ds;
    std::vector<double> changes;
    ds.price.OnValidate = [](TField& f) {
        // Throwing from OnValidate refuses the new value.
        if (f.AsFloat() < 0) throw EDatabaseError("negativo");
    };
    ds.price.OnChange = [&](TField& f) { changes.push_back(f.AsFloat()); };
    ds.Open();
    ds.Edit();
    ds.price.setAsFloat(4);
    // The refused -1 is neither stored nor passed to OnChange, so `changes` holds only 4.
    EXPECT_EQ(databaseErrorOf([&] { ds.price.setAsFloat(-1); }), "negativo");
    EXPECT_EQ(ds.price.AsFloat(), 4.0);
    EXPECT_EQ(changes, std::vector<double>{4.0});
}

TEST(FieldKinds, TextFieldsAreCutToTheirSizeInCharacters)
{
    ProductsDataSet ds;
    // Size counts characters, not bytes. "Ñandú grande" is cut to the four characters "Ñand", five
    // bytes in UTF-8.
    ds.name.setSize(4);
    ds.Open();
    ds.Edit();
    ds.name.setAsString("Ñandú grande");
    EXPECT_EQ(ds.name.AsString(), "Ñand");
}

TEST(FieldKinds, BooleanDisplayValuesAreShownAndAccepted)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("B", adBoolean, 0, kNullable);
    rs->Open();
    TDataSet ds;
    auto& b = ds.AddField(std::make_unique<TBooleanField>());
    b.setFieldName("B");
    // The two display texts stand for true and false. The test accepts the prefix "n" and a
    // differently cased "SÍ", and refuses a text matching neither.
    b.setDisplayValues("Sí;No");
    ds.setRecordset(rs);
    ds.Open();
    ds.Append();
    b.setText("n");
    EXPECT_EQ(b.DisplayText(), "No");
    b.setText("SÍ");
    EXPECT_TRUE(b.AsBoolean());
    EXPECT_EQ(databaseErrorOf([&] { b.setText("quizás"); }), "'quizás' is not a valid boolean value for field 'B'");
}

TEST(FieldKinds, NumberFieldsAcceptOnlyNumberCharacters)
{
    TIntegerField integer;
    TFloatField fraction;
    TStringField text;
    EXPECT_TRUE(integer.IsValidChar('7'));
    EXPECT_TRUE(integer.IsValidChar('-'));
    // An integer field takes digits and a sign but not '.'. A float field takes the decimal
    // separator from the current format settings.
    EXPECT_FALSE(integer.IsValidChar('.'));
    EXPECT_TRUE(fraction.IsValidChar(static_cast<unsigned char>(formatSettings().decimalSeparator)));
    EXPECT_FALSE(fraction.IsValidChar('a'));
    EXPECT_TRUE(text.IsValidChar(U'ñ'));
    EXPECT_TRUE(text.IsValidChar(U'€'));
}

// A platform field class changes how values are shown and typed by overriding GetText / SetText;
// OnGetText still has the last word.
TEST(FieldKinds, DescendantsOverrideTheTexts)
{
    struct UpperField : TStringField {
        std::string GetText(bool displayText) const override { return displayText ? "[" + AsString() + "]" : AsString(); }
        // SetText appends "!", so setText("a") stores "a!". DisplayText then goes through
        // GetText(true), which adds the brackets.
        void SetText(std::string_view text) override { setAsString(std::string(text) + "!"); }
    };
    ProductsDataSet ds(products());
    // The field is calculated, so it needs no recordset column and can still be assigned in
    // dsEdit.
    auto& extra = ds.AddField(ProductsDataSet::named<UpperField>("X", fkCalculated));
    ds.Open();
    ds.Edit();
    extra.setText("a");
    EXPECT_EQ(extra.DisplayText(), "[a!]");
    // OnGetText receives what GetText produced, here "a!" for Text(), and may change it.
    extra.OnGetText = [](TField&, std::string& text, bool) { text += "?"; };
    EXPECT_EQ(extra.Text(), "a!?");
}

TEST(DefaultFields, AreMadeFromTheColumnsAndDroppedAtClose)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("N", adSmallInt);
    rs->Fields().Append("D", adNumeric);
    rs->Fields().Append("T", adDBTimeStamp);
    rs->Fields().Append("S", adVarChar, 12);
    rs->Fields().Append("C", adChapter);
    rs->Open();
    TDataSet ds;
    ds.setRecordset(rs);
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 5);
    EXPECT_TRUE(ds.DefaultFields());
    // The column kinds map in order to these field types, and the numeric column gets a
    // TFMTBCDField.
    const std::vector<TFieldType> types = {ftSmallint, ftFMTBcd, ftDateTime, ftString, ftDataSet};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ds.Fields(i).DataType(), types[std::size_t(i)]) << i;
    // FieldByName ignores case, and the string field takes its size of 12 from the column.
    EXPECT_EQ(ds.FieldByName("s").Size(), 12);
    EXPECT_NE(dynamic_cast<TFMTBCDField*>(&ds.Fields(1)), nullptr);
    // Close drops the fields made from the columns, unlike persistent fields.
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0);
}

// A chapter has no text of its own: a grid cell of a chapter column reads a fixed text.
TEST(DefaultFields, AChapterColumnShowsAFixedText)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("C", adChapter);
    rs->Open();
    auto child = Recordset::Create();
    child->Fields().Append("N", adInteger);
    child->Open();
    // The row's chapter cell holds the child recordset as an object reference, yet both texts read
    // the fixed "(DATASET)".
    rs->LoadRow({Variant(ObjectRef(child))});
    rs->MoveFirst();
    TDataSet ds;
    ds.setRecordset(rs);
    ds.Open();
    EXPECT_EQ(ds.Fields(0).DisplayText(), "(DATASET)");
    EXPECT_EQ(ds.Fields(0).Text(), "(DATASET)");
}

TEST(PersistentFields, AreBoundByNameAndAMissingColumnStopsTheOpen)
{
    ProductsDataSet ds;
    ds.setName("Productos");
    ds.AddField(ProductsDataSet::named<TStringField>("COLOR"));
    // The open fails because COLOR has no column, and the error message is prefixed with the
    // dataset's name.
    EXPECT_EQ(databaseErrorOf([&] { ds.Open(); }), "Productos: Field 'COLOR' not found");
    EXPECT_FALSE(ds.Active());
    // The fields added before Open stay after the failed open, COLOR included.
    EXPECT_EQ(ds.FieldCount(), 4);   // persistent fields stay
    EXPECT_EQ(databaseErrorOf([&] { ds.FieldByName("nada"); }), "Productos: Field 'nada' not found");
    // The lookup ignores case and returns the persistent member itself.
    EXPECT_EQ(&ds.FieldByName("price"), &ds.price);
}

} // namespace
} // namespace kv::testing
