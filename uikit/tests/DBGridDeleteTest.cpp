// Deleting rows from the grid: the confirmation texts, the bookmarked rows deleted by bookmark, the
// vetoes (the answer No, OnDeleteRows, CanDelete); and the title click's sort.

#include "uikit/tests/DBGridTestFixture.h"

#include "platform/dataset/TClientDatasetBR.h"

#include <gtest/gtest.h>

namespace kv::uikit::test {
namespace {

std::vector<int> ids(TDataSet& ds)
{
    std::vector<int> out;
    const TBookmark home = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("ID").AsInteger());
    if (!home.isEmpty() && ds.BookmarkValid(home)) ds.GotoBookmark(home);
    return out;
}

struct GridDelete : ::testing::Test {
    ProductsDataSet ds{6};
    std::unique_ptr<GridHarness> h;
    void SetUp() override
    {
        ds.Open();
        h = std::make_unique<GridHarness>(&ds.source);
        h->grid.setOptions(h->grid.Options() | dgMultiSelect);
    }
    // Bookmarks the records with these IDs, by clicking them with Ctrl held.
    void bookmark(std::initializer_list<int> rows)
    {
        for (int id : rows) {
            const QRect cell = h->grid.visualRect(h->grid.Model().index(id - 1, 1));
            QTest::mouseClick(h->grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
    }
};

TEST_F(GridDelete, DeletingTheCurrentRecordAsksTheSingularQuestion)
{
    ds.setRecNo(2);
    h->key(Qt::Key_Delete);
    ASSERT_EQ(h->asked.size(), 1u);
    EXPECT_EQ(h->asked[0].text, "El registro será borrado, ¿confirma?");
    EXPECT_EQ(h->asked[0].caption, "Confirmación");
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 3, 4, 5, 6}));
    EXPECT_EQ(h->grid.Model().rowCount(), 5);
}

// Three bookmarked rows: the plural question, then the three records go, whatever rows they move to.
TEST_F(GridDelete, ThreeBookmarkedRowsGoTogether)
{
    bookmark({2, 4, 6});
    ASSERT_EQ(h->grid.SelectedRows().size(), 3u);
    h->key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(h->asked.size(), 1u);
    EXPECT_EQ(h->asked[0].text, "¿Los registros seleccionados serán borrados ¿Confirma?");
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(h->grid.SelectedRows().empty());
    EXPECT_EQ(h->grid.Model().rowCount(), 3);
}

TEST_F(GridDelete, NoAnswerOrAVetoDeletesNothing)
{
    struct Case { GridAnswer answer; bool veto; bool canDelete; size_t questions; };
    for (const Case& c : {Case{GridAnswer::No, false, true, 1}, Case{GridAnswer::Yes, true, true, 1},
                          Case{GridAnswer::Yes, false, false, 0}}) {
        h->asked.clear();
        h->grid.ClearSelectedRows();
        bookmark({1, 2, 3});
        h->answer = c.answer;
        h->grid.setCanDelete(c.canDelete);
        h->grid.OnDeleteRows = [&](QObject*, bool& proceed) { proceed = !c.veto; };
        h->key(Qt::Key_Delete);
        EXPECT_EQ(h->asked.size(), c.questions);
        EXPECT_EQ(ds.RecordCount(), 6);
        EXPECT_EQ(h->grid.SelectedRows().size(), 3u);
    }
}

// A bookmarked record deleted meanwhile is skipped; the others still go.
TEST_F(GridDelete, AVanishedBookmarkIsSkipped)
{
    bookmark({1, 2, 3});
    ds.setRecNo(2);
    ds.Delete();
    h->grid.DeleteRows();
    EXPECT_EQ(ids(ds), (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(h->failures.empty());
}

TEST_F(GridDelete, WithoutConfirmDeleteNothingIsAsked)
{
    h->grid.setOptions(h->grid.Options() & ~dgConfirmDelete);
    h->key(Qt::Key_Delete);
    EXPECT_TRUE(h->asked.empty());
    EXPECT_EQ(ds.RecordCount(), 5);
}

// ---- Title click ----------------------------------------------------------------------------------

// A title click on a dataset that cannot sort tells so, moves the marker and selects the column.
TEST_F(GridDelete, ATitleClickOnAPlainDatasetShowsItCannotSort)
{
    h->grid.setTitleSort(true);
    int clicked = -1;
    h->grid.OnTitleClick = [&](QObject*, int column) { clicked = column; };
    h->grid.TitleClick(1);
    ASSERT_EQ(h->asked.size(), 1u);
    EXPECT_EQ(h->asked[0].kind, GridMessageKind::Information);
    EXPECT_EQ(h->asked[0].text, "Tipo dataware invalido");
    EXPECT_EQ(h->grid.ColSorted(), 1);
    EXPECT_TRUE(h->grid.SortedDesc());
    EXPECT_EQ(h->grid.SelectedIndex(), 1);
    EXPECT_EQ(clicked, 1);
    // A calculated column cannot be sorted at all: no message, and its title has the unsorted colour.
    h->grid.TitleClick(3);
    EXPECT_EQ(h->asked.size(), 1u);
    EXPECT_EQ(h->grid.Columns(3).TitleColor, h->grid.UnOrderTitleColor());
    EXPECT_FALSE(h->grid.Columns(1).TitleColor.isValid());
}

RecordsetRef names(std::vector<std::string> values)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ID", adInteger, 0, adFldUpdatable);
    rs->Fields().Append("NAME", adVarWChar, 20, adFldUpdatable);
    rs->Open();
    int id = 1;
    for (auto& v : values) rs->LoadRow({id++, v});
    rs->MoveFirst();
    return rs;
}

// A client dataset sorts through its recordset: each click turns the order, the current record
// stays current.
TEST(GridTitleSort, AClientDatasetSortsByTheClickedColumn)
{
    TClientDatasetBR ds;
    ds.setRecordset(names({"Beta", "Alfa", "Gamma"}));
    ds.Open();
    TDataSource source(&ds);
    GridHarness h(&source);
    h.grid.setTitleSort(true);
    h.grid.TitleClick(1);   // descending first: the marker starts ascending
    EXPECT_EQ(h.cell(0, 1), "Gamma");
    EXPECT_EQ(h.cell(2, 1), "Alfa");
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Beta");
    h.grid.TitleClick(1);
    EXPECT_EQ(h.cell(0, 1), "Alfa");
    EXPECT_EQ(h.cell(1, 1), "Beta");
    EXPECT_EQ(h.grid.currentIndex().row(), 1);
    EXPECT_TRUE(h.asked.empty());
    EXPECT_TRUE(h.failures.empty());
}

} // namespace
} // namespace kv::uikit::test
