// The cell editor's lists: a pick list searched by typing (a pause over two seconds starts a new
// search), and a lookup cell whose pick list names two fields of the lookup dataset, shown as two
// columns sized by the fields' display widths; choosing writes the key field. Number columns are
// searched by their values whatever their display format and separators; the search selects only
// while the list may modify. A drag from the editor's button into its list picks where it is
// released.

#include "uikit/grid/TDBLookupListBoxBr.h"
#include "uikit/grid/TPopupListbox.h"
#include "uikit/tests/DBGridTestFixture.h"

#include "runtime/core/Seams.h"
#include "runtime/core/testing/ManualClock.h"

#include <QAbstractItemView>
#include <QWindow>

#include <gtest/gtest.h>

namespace kv::uikit::test {
namespace {

TEST(GridPickList, TypingSearchesAndAPauseStartsOver)
{
    ManualClock clock{std::chrono::milliseconds(0)};
    ScopedSeam<Clock> seam(clock);
    TPopupListbox list;
    list.addItems({"Arandela", "Perno", "Pieza", "Tuerca"});
    struct Step { const char* typed; int waitMs; const char* search; int row; };
    for (const Step& s : {Step{"p", 0, "p", 1}, Step{"i", 500, "pi", 2}, Step{"t", 2001, "t", 3},
                          Step{"a", 100, "ta", 3}}) {
        clock.elapsed += std::chrono::milliseconds(s.waitMs);
        QTest::keyClicks(&list, s.typed);
        EXPECT_EQ(list.SearchText(), s.search) << s.typed;
        EXPECT_EQ(list.currentRow(), s.row) << s.typed;
    }
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_TRUE(list.SearchText().isEmpty());
    for (int i = 0; i < 40; ++i) QTest::keyClick(&list, Qt::Key_X);
    EXPECT_EQ(list.SearchText().size(), 32);
}

// The mouse as the system delivers it: every event of a press, drag and release reaches the window
// the press began in (its implicit grab), and the application routes it to a widget from there.
struct MouseDrag {
    QWidget& window;
    QPoint at(QWidget* widget, QPoint local) const { return window.mapFromGlobal(widget->mapToGlobal(local)); }
    void press(QWidget* widget, QPoint local) const
    {
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(widget, local));
    }
    void move(QWidget* widget, QPoint local) const { QTest::mouseMove(window.windowHandle(), at(widget, local)); }
    void release(QWidget* widget, QPoint local) const
    {
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(widget, local));
    }
};

QPoint rowCenter(QAbstractItemView* list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

// Press on the pick-list button, drag into the list over two items and release on the second:
// it is picked, and the list closes; released off the list, nothing is picked.
TEST(GridPickList, ADragFromTheButtonPicksWhereItIsReleased)
{
    struct Case { const char* name; bool releaseOnItem; const char* text; };
    for (const Case& c : {Case{"on an item", true, "Perno"}, Case{"off the list", false, "Producto 1"}}) {
        ProductsDataSet ds{2};
        ds.Open();
        GridHarness h(&ds.source);
        h.grid.Columns(1).PickList = {"Arandela", "Perno", "Tuerca"};
        h.grid.setSelectedIndex(1);
        ASSERT_TRUE(h.grid.ShowEditor());
        TDBGridInplaceEditBR* editor = h.grid.InplaceEditor();
        ASSERT_EQ(editor->EditStyle(), TEditStyle::PickList);
        const MouseDrag mouse{h.grid};
        mouse.press(editor, editor->ButtonRect().center());
        ASSERT_TRUE(editor->ListVisible()) << c.name;
        QAbstractItemView* list = editor->PickList();
        mouse.move(list->viewport(), rowCenter(list, 2));
        EXPECT_EQ(list->currentIndex().row(), 2) << c.name;
        mouse.move(list->viewport(), rowCenter(list, 1));
        EXPECT_EQ(list->currentIndex().row(), 1) << c.name;
        if (c.releaseOnItem) mouse.release(list->viewport(), rowCenter(list, 1));
        else mouse.release(editor, QPoint(2, 2));
        EXPECT_FALSE(editor->ListVisible()) << c.name;
        EXPECT_EQ(editor->text(), c.text) << c.name;
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.name;
    }
}

RecordsetRef categories()
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Codigo", adInteger, 0, adFldUpdatable);
    rs->Fields().Append("Nombre", adVarWChar, 20, adFldUpdatable);
    rs->Open();
    for (const auto& row : std::vector<std::vector<Variant>>{{10, "Ferretería"}, {20, "Pinturas"}, {35, "Jardín"}})
        rs->LoadRow(row);
    rs->MoveFirst();
    return rs;
}

struct LookupGrid : ::testing::Test {
    TDataSet lookup;
    ProductsDataSet ds{2};
    TField* category = nullptr;
    std::unique_ptr<GridHarness> h;
    int column = -1;
    std::vector<std::string> droppedFor;

    void SetUp() override
    {
        lookup.setRecordset(categories());
        lookup.Open();
        // The product's ID is the key: product 1 is in no category until one is chosen.
        category = &ds.AddField(ProductsDataSet::named<TWideStringField>("CATEGORIA", fkLookup));
        category->setLookupDataSet(&lookup);
        category->setKeyFields("ID");
        category->setLookupKeyFields("Codigo");
        category->setLookupResultField("Nombre");
        ds.Open();
        h = std::make_unique<GridHarness>(&ds.source);
        column = h->grid.ColumnCount() - 1;
        h->grid.OnLookupDropDown = [this](TDataSet&, const std::string& field) { droppedFor.push_back(field); };
    }
};

TEST_F(LookupGrid, TwoPickListFieldsDropDownTwoColumnsSizedByTheirWidths)
{
    h->grid.Columns(column).PickList = {"Codigo", "Nombre"};
    h->grid.setSelectedIndex(column);
    ASSERT_TRUE(h->grid.ShowEditor());
    auto* editor = h->grid.InplaceEditor();
    EXPECT_EQ(editor->EditStyle(), TEditStyle::DataList);
    h->key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    TDBLookupListBoxBr* list = editor->DataList();
    EXPECT_EQ(droppedFor, std::vector<std::string>{"Nombre"});
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->topLevelItem(2)->text(0), "35");
    EXPECT_EQ(list->topLevelItem(2)->text(1), QString::fromUtf8("Jardín"));
    EXPECT_EQ(list->ListFieldIndex(), 1);   // the result field's column
    const int a = QFontMetrics(h->grid.font()).horizontalAdvance(QLatin1Char('a'));
    EXPECT_EQ(list->columnWidth(0), 11 * a);   // an integer field shows 11 characters
    EXPECT_EQ(list->columnWidth(1), 20 * a);   // a text field its size
    EXPECT_EQ(list->width(), 31 * a + 2 * list->frameWidth());

    // Typing searches the result column; Enter writes the chosen key into the key field.
    h->type("pi");
    EXPECT_EQ(list->SearchText(), "pi");
    EXPECT_EQ(editor->text(), "pi");
    h->key(Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(ds.id.AsInteger(), 20);
    EXPECT_EQ(category->AsString(), "Pinturas");
    EXPECT_EQ(editor->text(), "Pinturas");
}

TEST_F(LookupGrid, ANumberColumnIsSearchedByItsLeadingDigits)
{
    TDBLookupListBoxBr list;
    list.SetSource(&lookup, "Codigo", "Codigo;Nombre", 0);
    struct Case { const char* typed; const char* search; int row; };
    for (const Case& c : {Case{"3", "3", 2}, Case{"2", "2", 1}, Case{"29", "2", 1}, Case{"7", "7", 2}}) {
        QTest::keyClick(&list, Qt::Key_Escape);
        QTest::keyClicks(&list, c.typed);
        EXPECT_EQ(list.SearchText(), c.search) << c.typed;
        EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), c.row) << c.typed;
    }
    EXPECT_EQ(list.KeyValue(), Variant(35));
}

// Press on the lookup button and release there: the list stays down; a later drag from the button
// into it picks the released record's key. Above the list the drag steps up a record at a time.
TEST_F(LookupGrid, ADragFromTheButtonIntoTheListPicksTheReleasedRecord)
{
    h->grid.setSelectedIndex(column);
    ASSERT_TRUE(h->grid.ShowEditor());
    auto* editor = h->grid.InplaceEditor();
    const MouseDrag mouse{h->grid};
    mouse.press(editor, editor->ButtonRect().center());
    mouse.release(editor, editor->ButtonRect().center());
    ASSERT_TRUE(editor->ListVisible());
    mouse.press(editor, editor->ButtonRect().center());   // a press on the button closes the list
    mouse.release(editor, editor->ButtonRect().center());
    ASSERT_FALSE(editor->ListVisible());

    mouse.press(editor, editor->ButtonRect().center());
    TDBLookupListBoxBr* list = editor->DataList();
    ASSERT_TRUE(editor->ListVisible());
    mouse.move(list->viewport(), rowCenter(list, 2));
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 2);
    mouse.move(list->viewport(), {5, -3});   // above the list: one record up
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 1);
    mouse.move(list->viewport(), rowCenter(list, 2));
    mouse.release(list->viewport(), rowCenter(list, 2));
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(ds.id.AsInteger(), 35);
    EXPECT_EQ(editor->text(), QString::fromUtf8("Jardín"));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The search moves the list only while a choice can be written: the list is not read-only and the
// cell's key fields can change. The search text is kept either way.
TEST_F(LookupGrid, TheSearchSelectsOnlyWhileTheListMayModify)
{
    struct Case { const char* name; bool listReadOnly; bool keyReadOnly; bool dataReadOnly; int row; };
    for (const Case& c : {Case{"free", false, false, false, 1}, Case{"read-only list", true, false, false, 0},
                          Case{"read-only key field", false, true, false, 0},
                          Case{"read-only dataset", false, false, true, 0}}) {
        TDBLookupListBoxBr list;
        list.SetSource(&lookup, "Codigo", "Nombre", 0);
        list.setMasterFields({&ds.id});
        list.setReadOnly(c.listReadOnly);
        ds.id.setReadOnly(c.keyReadOnly);
        ds.setReadOnly(c.dataReadOnly);
        list.setKeyValue(Variant(10));
        QTest::keyClicks(&list, "pi");
        EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), c.row) << c.name;
        EXPECT_EQ(list.SearchText(), "pi") << c.name;
        ds.id.setReadOnly(false);
        ds.setReadOnly(false);
    }
    // The cell's list is bound to the key field: once it cannot change, typing moves nothing.
    h->grid.setSelectedIndex(column);
    ASSERT_TRUE(h->grid.ShowEditor());
    auto* editor = h->grid.InplaceEditor();
    h->key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    ds.id.setReadOnly(true);
    h->type("pi");
    EXPECT_EQ(editor->DataList()->indexOfTopLevelItem(editor->DataList()->currentItem()), 0);
    ds.id.setReadOnly(false);
}

// A price list whose number columns show thousands separators. The search compares the values'
// integer digits, so "1,234" and "1.234" are both 1234 whichever separators are current; date and
// Boolean columns are not searched and the list stays on its record (the second).
TEST(LookupListNumberSearch, ValuesAreComparedNotTheirFormattedTexts)
{
    const FormatSettings saved = formatSettings();
    auto rs = Recordset::Create();
    rs->Fields().Append("Codigo", adInteger, 0, adFldUpdatable);
    rs->Fields().Append("Precio", adDouble, 0, adFldUpdatable);
    rs->Fields().Append("Alta", adDate, 0, adFldUpdatable);
    rs->Fields().Append("Activo", adBoolean, 0, adFldUpdatable);
    rs->Open();
    const double day = 46000;   // a date in 2025
    for (const auto& row : std::vector<std::vector<Variant>>{{5, 7.25, Variant::fromDate(day), true},
                                                             {1234, 1234.75, Variant::fromDate(day + 1), false},
                                                             {12, 12.25, Variant::fromDate(day + 2), true}})
        rs->LoadRow(row);
    rs->MoveFirst();
    TDataSet prices;
    prices.setRecordset(rs);
    prices.Open();
    prices.FieldByName("Codigo").setDisplayFormat("#,##0");
    prices.FieldByName("Precio").setDisplayFormat("#,##0.00");

    struct Case { char decimal; char thousands; int column; const char* typed; int row; const char* search; };
    for (const Case& c : std::vector<Case>{
             {'.', ',', 0, "12", 1, "12"},     {',', '.', 0, "12", 1, "12"},
             {'.', ',', 0, "123", 1, "123"},   {',', '.', 0, "123", 1, "123"},
             {'.', ',', 0, "129", 1, "12"},    {',', '.', 0, "5", 0, "5"},
             {'.', ',', 1, "1235", 1, "1235"}, {',', '.', 1, "1235", 1, "1235"},   // 1234.75 reads 1235
             {'.', ',', 1, "7", 0, "7"},       {',', '.', 1, "7", 0, "7"},
             {'.', ',', 2, "1", 1, "1"},       {',', '.', 2, "0", 1, "0"},       // dates: not searched
             {'.', ',', 3, "0", 1, "0"},       {',', '.', 3, "1", 1, "1"}}) {  // Booleans: not searched
        formatSettings().decimalSeparator = c.decimal;
        formatSettings().thousandSeparator = c.thousands;
        TDBLookupListBoxBr list;
        list.SetSource(&prices, "Codigo", "Codigo;Precio;Alta;Activo", c.column);
        ASSERT_EQ(list.topLevelItem(1)->text(0), c.decimal == '.' ? "1,234" : "1.234");
        list.setKeyValue(Variant(1234));
        QTest::keyClicks(&list, c.typed);
        EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), c.row) << c.typed << " in column " << c.column
                                                                         << " with '" << c.decimal << "'";
        EXPECT_EQ(list.SearchText(), c.search) << c.typed << " in column " << c.column;
    }
    formatSettings() = saved;
}

// Whole numbers are compared in full, beyond the 53 bits a double holds, and fractions round half to
// even (2.5 reads 2, 4.5 reads 4), as the value's own conversion does. The list starts on a row the
// search must leave.
TEST(LookupListNumberSearch, LargeValuesAndHalvesReadAsTheirWholeNumbers)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Id", adInteger, 0, adFldUpdatable);
    rs->Fields().Append("Grande", adBigInt, 0, adFldUpdatable);
    rs->Fields().Append("Precio", adDouble, 0, adFldUpdatable);
    rs->Open();
    for (const auto& row : std::vector<std::vector<Variant>>{{1, std::int64_t{9007199254740993}, 2.5},
                                                             {2, std::int64_t{9007199254740992}, 3.0},
                                                             {3, std::int64_t{5}, 4.5}})
        rs->LoadRow(row);
    rs->MoveFirst();
    TDataSet numbers;
    numbers.setRecordset(rs);
    numbers.Open();

    struct Case { int column; const char* typed; int startId; int row; };
    for (const Case& c : std::vector<Case>{{1, "9007199254740993", 3, 0}, {1, "9007199254740992", 3, 1},
                                           {2, "2", 3, 0}, {2, "4", 1, 2}, {2, "3", 3, 1}}) {
        TDBLookupListBoxBr list;
        list.SetSource(&numbers, "Id", "Id;Grande;Precio", c.column);
        list.setKeyValue(Variant(c.startId));
        QTest::keyClicks(&list, c.typed);
        EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), c.row) << c.typed << " in column " << c.column;
    }
}

TEST_F(LookupGrid, ClosingWithoutChoosingPutsTheTextBack)
{
    h->grid.setSelectedIndex(column);
    ASSERT_TRUE(h->grid.ShowEditor());
    auto* editor = h->grid.InplaceEditor();
    h->key(Qt::Key_Down, Qt::AltModifier);
    h->type("ja");
    h->key(Qt::Key_Escape);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(editor->text(), "");
    EXPECT_EQ(ds.id.AsInteger(), 1);
    EXPECT_EQ(ds.State(), dsBrowse);
}

} // namespace
} // namespace kv::uikit::test
