// The client dataset base: fields made from the recordset's columns (names, types, classes,
// attributes), Post writing only the assigned fields the recordset can update, its error texts, and
// searches that answer "not found" instead of failing.

#include "platform/dataset/TCustomClientDatasetBR.h"
#include "platform/dataset/tests/FieldFixture.h"

#include "runtime/dataset/DataSetErrors.h"
#include "runtime/dataset/FieldKinds.h"

#include <string>
#include <vector>

namespace kv::testing {
namespace {

constexpr int kUpdatable = adFldUpdatable | adFldIsNullable | adFldMayBeNull;

struct Column {
    std::string name;
    DataTypeEnum type = adInteger;
    int attributes = kUpdatable;
    int size = 0;
};

RecordsetRef recordsetOf(const std::vector<Column>& columns, const std::vector<std::vector<Variant>>& rows = {})
{
    auto rs = Recordset::Create();
    for (const auto& c : columns) rs->Fields().Append(c.name, c.type, c.size, c.attributes);
    rs->Open();
    for (const auto& row : rows) rs->LoadRow(row);
    if (!rows.empty()) rs->MoveFirst();
    return rs;
}

std::vector<std::string> fieldNames(const TDataSet& ds)
{
    std::vector<std::string> names;
    for (int i = 0; i < ds.FieldCount(); ++i) names.push_back(ds.Fields(i).FieldName());
    return names;
}

template <class Fn> std::string databaseErrorOf(Fn fn)
{
    try {
        fn();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "(no error)";
}

// Unnamed columns are numbered from 1, repeated names take the first free "_n" suffix (names are
// compared ignoring case), and each field stays bound to its own column.
TEST(ClientDatasetBaseFields, UnnamedAndRepeatedColumnsGetNamesOfTheirOwn)
{
    struct Case { std::vector<std::string> columns; std::vector<std::string> fields; };
    for (const auto& c : std::vector<Case>{
             {{"", "", "CODE", "CODE"}, {"COLUMN1", "COLUMN2", "CODE", "CODE_1"}},
             {{"CODE", "CODE_1", "CODE"}, {"CODE", "CODE_1", "CODE_2"}},
             {{"COLUMN1", ""}, {"COLUMN1", "COLUMN2"}},
             {{"code", "CODE"}, {"code", "CODE_1"}},
         }) {
        std::vector<Column> columns;
        std::vector<Variant> row;
        for (const auto& name : c.columns) {
            columns.push_back({name});
            row.push_back(Variant(static_cast<int>(row.size()) + 10));
        }
        TCustomClientDatasetBR ds;
        ds.setRecordset(recordsetOf(columns, {row}));
        ds.Open();
        EXPECT_EQ(fieldNames(ds), c.fields) << c.columns.size() << " columns, first '" << c.columns[0] << "'";
        for (int i = 0; i < ds.FieldCount(); ++i) {
            EXPECT_EQ(ds.Fields(i).FieldNo(), i + 1);
            EXPECT_EQ(ds.Fields(i).AsInteger(), i + 10) << ds.Fields(i).FieldName();
        }
    }
}

// Persistent fields bind to the names the dataset gives unnamed and repeated columns, as its
// default fields are named, ignoring case.
TEST(ClientDatasetBaseFields, PersistentFieldsBindToTheNamesGivenToColumns)
{
    struct Case { std::string field; int column; };
    const std::vector<Case> cases{{"COLUMN2", 2}, {"code_1", 4}, {"CODE", 3}, {"column1", 1}};
    TCustomClientDatasetBR ds;
    for (const Case& c : cases) {
        auto field = CreateField(ftInteger);
        field->setFieldName(c.field);
        ds.addField(std::move(field));
    }
    ds.setRecordset(recordsetOf({{""}, {""}, {"CODE"}, {"code"}}, {{Variant(10), Variant(20), Variant(30), Variant(40)}}));
    ASSERT_NO_THROW(ds.Open());
    for (const Case& c : cases) {
        EXPECT_EQ(ds.FieldByName(c.field).FieldNo(), c.column) << c.field;
        EXPECT_EQ(ds.FieldByName(c.field).AsInteger(), c.column * 10) << c.field;
    }
}

// The column type gives the field type and size; decimal and date-time columns use the platform's
// classes.
TEST(ClientDatasetBaseFields, ColumnTypesGiveFieldTypesClassesAndSizes)
{
    auto currency = Column{"PRICE", adCurrency};
    auto rs = recordsetOf({{"N", adNumeric}, {"WHEN", adDBTimeStamp},
                           {"NAME", adVarChar, kUpdatable, 30}, {"WIDE", adVarWChar, kUpdatable, 12},
                           {"GUID", adGUID}, {"SMALL", adTinyInt}, {"WORD", adUnsignedSmallInt},
                           {"BIG", adBigInt}, {"MEMO", adLongVarChar}, {"DAY", adDBDate}, currency});
    TCustomClientDatasetBR ds;
    ds.setRecordset(rs);
    ds.Open();
    struct Case { std::string name; TFieldType type; int size; };
    for (const auto& c : std::vector<Case>{
             {"N", ftFMTBcd, 0}, {"WHEN", ftDateTime, 0}, {"NAME", ftString, 30}, {"WIDE", ftWideString, 12},
             {"GUID", ftGuid, 38}, {"SMALL", ftSmallint, 0}, {"WORD", ftWord, 0}, {"BIG", ftLargeint, 0},
             {"MEMO", ftMemo, 0}, {"DAY", ftDate, 0}, {"PRICE", ftBCD, 0}}) {
        TField& field = ds.FieldByName(c.name);
        EXPECT_EQ(field.DataType(), c.type) << c.name;
        EXPECT_EQ(field.Size(), c.size) << c.name;
    }
    EXPECT_EQ(ds.FieldByName("PRICE").FieldNo(), 11);
    EXPECT_NE(dynamic_cast<TDecimalFieldBR*>(&ds.FieldByName("N")), nullptr);
    EXPECT_NE(dynamic_cast<TDateTimeFieldBr*>(&ds.FieldByName("WHEN")), nullptr);
}

// A currency column gives its field the column's precision (and its scale as Size), so the field
// refuses what the column cannot hold; a fixed-length text column gives a fixed text field; default
// fields with a chapter column make the dataset an object view, persistent fields leave it as it is.
TEST(ClientDatasetBaseFields, PrecisionFixedTextAndObjectViewComeFromTheColumns)
{
    auto rs = recordsetOf({{"PRICE", adCurrency}, {"N", adNumeric}, {"CODE", adChar, kUpdatable | adFldFixed, 4},
                           {"NAME", adVarChar, kUpdatable, 20}, {"LINES", adChapter, adFldIsChapter}});
    rs->Close();
    FieldDef& price = rs->Fields().DefinitionForUpdate(0);
    price.precision = 5;
    price.numericScale = 2;
    rs->Fields().DefinitionForUpdate(1).precision = 10;
    rs->Open();
    TCustomClientDatasetBR ds;
    ds.setRecordset(rs);
    ds.Open();
    auto& currency = dynamic_cast<TBCDField&>(ds.FieldByName("PRICE"));
    EXPECT_EQ(currency.Precision(), 5);
    EXPECT_EQ(currency.Size(), 2);
    EXPECT_EQ(dynamic_cast<TBCDField&>(ds.FieldByName("N")).Precision(), 0);   // decimals keep none
    ds.Insert();
    EXPECT_EQ(databaseErrorOf([&] { currency.setAsFloat(1000); }),
              "1000 is not a valid value for field 'PRICE'. The allowed range is -999.99 to 999.99");
    EXPECT_TRUE(dynamic_cast<TStringField&>(ds.FieldByName("CODE")).FixedChar());
    EXPECT_FALSE(dynamic_cast<TStringField&>(ds.FieldByName("NAME")).FixedChar());
    EXPECT_TRUE(ds.ObjectView());

    TCustomClientDatasetBR flat;
    flat.setRecordset(recordsetOf({{"A"}}));
    flat.Open();
    EXPECT_FALSE(flat.ObjectView());
    TCustomClientDatasetBR persistent;
    auto field = CreateField(ftInteger);
    field->setFieldName("PRICE");
    persistent.addField(std::move(field));
    persistent.setRecordset(rs);
    persistent.Open();
    EXPECT_FALSE(persistent.ObjectView());
}

// The auto-increment flag is a property the provider gives every column; an integer column whose
// own value of it is True becomes an auto-increment field.
TEST(ClientDatasetBaseFields, IntegerColumnsFlaggedAutoIncrementBecomeAutoIncFields)
{
    auto rs = Recordset::Create();
    auto column = [&](std::string name, DataTypeEnum type, Variant flag) {
        FieldDef def;
        def.name = std::move(name);
        def.type = type;
        def.attributes = kUpdatable;
        def.properties.append("BASECOLUMNNAME", Variant("x"));
        def.properties.append("ISAUTOINCREMENT", std::move(flag));
        rs->Fields().Append(std::move(def));
    };
    column("ID", adInteger, Variant(true));
    column("QTY", adInteger, Variant(false));
    column("TEXT", adVarChar, Variant(true));
    rs->Open();
    TCustomClientDatasetBR ds;
    ds.setRecordset(rs);
    ds.Open();
    EXPECT_EQ(ds.FieldByName("ID").DataType(), ftAutoInc);
    EXPECT_EQ(ds.FieldByName("QTY").DataType(), ftInteger);
    EXPECT_EQ(ds.FieldByName("TEXT").DataType(), ftString);
}

// Row ids are hidden; a column that is neither updatable nor possibly updatable is read-only.
TEST(ClientDatasetBaseFields, ColumnAttributesGiveHiddenAndReadOnlyFields)
{
    struct Case { int attributes; bool visible; bool readOnly; };
    for (auto c : std::vector<Case>{{adFldUpdatable, true, false}, {adFldUnknownUpdatable, true, false},
                                    {adFldIsNullable, true, true}, {adFldRowID | adFldUpdatable, false, false},
                                    {adFldRowID | adFldFixed, false, true}}) {
        TCustomClientDatasetBR ds;
        ds.setRecordset(recordsetOf({{"A", adInteger, c.attributes}}));
        ds.Open();
        EXPECT_EQ(ds.Fields(0).Visible(), c.visible) << "attributes " << c.attributes;
        EXPECT_EQ(ds.Fields(0).ReadOnly(), c.readOnly) << "attributes " << c.attributes;
    }
}

// A joined row: ORDERS columns are updatable, the customer's name comes from another table that
// the provider marks not updatable. The screen's persistent fields may still assign it.
struct JoinedOrders : TCustomClientDatasetBR {
    TField& id;
    TField& amount;
    TField& note;
    TField& customer;

    JoinedOrders()
        : id(addField(named("ID", ftInteger))), amount(addField(named("AMOUNT", ftInteger))),
          note(addField(named("NOTE", ftString))), customer(addField(named("CUSTOMER", ftString)))
    {
        setRecordset(recordsetOf({{"ID", adInteger, adFldUpdatable}, {"AMOUNT"}, {"NOTE", adVarChar, kUpdatable, 5},
                                  {"CUSTOMER", adVarChar, adFldIsNullable, 20}},
                                 {{Variant(1), Variant(10), Variant("a"), Variant("Ana")},
                                  {Variant(2), Variant(20), Variant("b"), Variant("Bruno")}}));
        Open();
    }

    static std::unique_ptr<TField> named(std::string name, TFieldType type)
    {
        auto field = CreateField(type);
        field->setFieldName(std::move(name));
        return field;
    }

    // The columns whose value in the recordset's current row differs from the original.
    std::vector<std::string> changedColumns() const
    {
        std::vector<std::string> changed;
        const kv::Fields& columns = Recordset()->Fields();
        for (int i = 0; i < columns.Count(); ++i) {
            if (!(columns.Item(i).Value() == columns.Item(i).OriginalValue())) changed.push_back(columns.Item(i).Name());
        }
        return changed;
    }
};

TEST(ClientDatasetBasePost, OnlyAssignedUpdatableColumnsReachTheRecordset)
{
    struct Case { std::vector<std::string> assigned; std::vector<std::string> written; };
    for (const auto& c : std::vector<Case>{{{"AMOUNT"}, {"AMOUNT"}},
                                           {{"CUSTOMER"}, {}},
                                           {{"NOTE", "CUSTOMER"}, {"NOTE"}},
                                           {{}, {}}}) {
        JoinedOrders ds;
        ds.Next();
        ds.Edit();
        for (const auto& name : c.assigned) ds.FieldByName(name).setAsString("7");
        ds.Post();
        EXPECT_EQ(ds.changedColumns(), c.written) << c.assigned.size() << " assigned";
        EXPECT_EQ(ds.customer.AsString(), "Bruno");
        EXPECT_EQ(ds.State(), dsBrowse);
    }
}

// A value the recordset refuses cancels the row's pending changes and comes back as a database
// error; the dataset stays in its edit so the user can correct it.
TEST(ClientDatasetBasePost, ARefusedWriteCancelsTheRowAndRaisesADatabaseError)
{
    JoinedOrders ds;
    ds.Edit();
    ds.amount.setAsInteger(99);
    ds.note.setAsString("far too long");
    EXPECT_NE(databaseErrorOf([&] { ds.Post(); }), "(no error)");
    EXPECT_EQ(ds.Recordset()->EditMode(), adEditNone);
    EXPECT_EQ(ds.changedColumns(), std::vector<std::string>{});
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_EQ(ds.amount.AsInteger(), 10);
}

TEST(ClientDatasetBaseErrors, MessagesAreTheDataAccessLayersTexts)
{
    struct Case { std::string what; std::function<void(TCustomClientDatasetBR&)> act; std::string message; };
    const std::vector<Case> cases{
        {"browse", [](auto& ds) { ds.Fields(0).setAsInteger(3); }, "Dataset not in edit or insert mode"},
        {"read-only", [](auto& ds) { ds.Edit(); ds.FieldByName("RO").setAsInteger(3); }, "Field 'RO' cannot be modified"},
        {"required", [](auto& ds) { ds.Fields(0).setRequired(true); ds.Insert(); ds.Post(); }, "Field 'A' must have a value"},
    };
    for (const auto& c : cases) {
        TCustomClientDatasetBR ds;
        ds.setRecordset(recordsetOf({{"A"}, {"RO", adInteger, adFldIsNullable}}, {{Variant(1), Variant(2)}}));
        ds.Open();
        EXPECT_EQ(databaseErrorOf([&] { c.act(ds); }), c.message) << c.what;
    }
}

TEST(ClientDatasetBaseErrors, AFieldOfATypeNoColumnCanHoldRefusesToOpen)
{
    TCustomClientDatasetBR ds;
    auto field = std::make_unique<TVariantField>(ftADT);
    field->setFieldName("A");
    ds.addField(std::move(field));
    ds.setRecordset(recordsetOf({{"A"}}));
    EXPECT_EQ(databaseErrorOf([&] { ds.Open(); }), "Unsupported field type (ADT) in field A");
    EXPECT_FALSE(ds.Active());
}

// Searches never fail: a missing key, an unknown field or a value that cannot be compared answers
// "not found", and the cursor stays where it was.
TEST(ClientDatasetBaseSearch, SearchesThatCannotMatchAnswerNotFound)
{
    JoinedOrders ds;
    struct Case { std::string keyFields; Variant key; };
    for (const auto& c : std::vector<Case>{{"ID", Variant::null()}, {"ID", Variant()}, {"NOPE", Variant(1)},
                                           {"ID;AMOUNT", Variant(1)}}) {
        ds.Last();
        EXPECT_FALSE(ds.Locate(c.keyFields, c.key)) << c.keyFields;
        EXPECT_EQ(ds.id.AsInteger(), 2);
        EXPECT_TRUE(ds.Lookup(c.keyFields, c.key, "CUSTOMER").isEmpty()) << c.keyFields;
        EXPECT_TRUE(ds.Lookup("ID", Variant(1), "NOPE").isEmpty());
    }
    EXPECT_TRUE(ds.Locate("CUSTOMER", Variant("ana"), loCaseInsensitive));
    EXPECT_EQ(ds.id.AsInteger(), 1);
    EXPECT_EQ(ds.Lookup("ID", Variant(2), "CUSTOMER").toString(), "Bruno");
}

// A decimal column shows the same value whichever decimal separator the thread uses.
TEST(ClientDatasetBaseFields, DecimalColumnsReadTheSameWithEitherSeparator)
{
    auto rs = recordsetOf({{"N", adNumeric}}, {{Variant(Decimal::fromParts(12345, 0, 0, 2, false))}});
    TCustomClientDatasetBR ds;
    ds.setRecordset(rs);
    ds.Open();
    TField& n = ds.Fields(0);
    const double asRead = n.AsFloat();
    const std::string stored = n.AsVariant().toDecimal().toString();
    SwappedSeparators swapped;
    EXPECT_DOUBLE_EQ(n.AsFloat(), asRead);
    EXPECT_DOUBLE_EQ(asRead, 123.45);
    EXPECT_EQ(n.AsVariant().toDecimal().toString(), stored);
}

} // namespace
} // namespace kv::testing
