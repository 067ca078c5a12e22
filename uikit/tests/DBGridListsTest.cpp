// The cell editor's lists: a pick list searched by typing (a pause over two seconds starts a new
// search), and a lookup cell whose pick list names two fields of the lookup dataset, shown as two
// columns sized by the fields' display widths; choosing writes the key field.

#include "uikit/grid/TDBLookupListBoxBr.h"
#include "uikit/grid/TPopupListbox.h"
#include "uikit/tests/DBGridTestFixture.h"

#include "runtime/core/Seams.h"

#include <gtest/gtest.h>

namespace kv::uikit::test {
namespace {

struct ManualClock : Clock {
    std::chrono::steady_clock::time_point steady{};
    std::chrono::system_clock::time_point now() const override { return {}; }
    std::chrono::steady_clock::time_point steadyNow() const override { return steady; }
};

TEST(GridPickList, TypingSearchesAndAPauseStartsOver)
{
    ManualClock clock;
    ScopedSeam<Clock> seam(clock);
    TPopupListbox list;
    list.addItems({"Arandela", "Perno", "Pieza", "Tuerca"});
    struct Step { const char* typed; int waitMs; const char* search; int row; };
    for (const Step& s : {Step{"p", 0, "p", 1}, Step{"i", 500, "pi", 2}, Step{"t", 2001, "t", 3},
                          Step{"a", 100, "ta", 3}}) {
        clock.steady += std::chrono::milliseconds(s.waitMs);
        QTest::keyClicks(&list, s.typed);
        EXPECT_EQ(list.SearchText(), s.search) << s.typed;
        EXPECT_EQ(list.currentRow(), s.row) << s.typed;
    }
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_TRUE(list.SearchText().isEmpty());
    for (int i = 0; i < 40; ++i) QTest::keyClick(&list, Qt::Key_X);
    EXPECT_EQ(list.SearchText().size(), 32);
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
