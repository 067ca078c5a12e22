// The grid's keyboard over a small products dataset: Down and Insert under the insert permission,
// Esc, Tab, Enter, the numeric filter as a user types, the sign key, and paste.

#include "uikit/tests/DBGridTestFixture.h"

#include <QClipboard>
#include <QMouseEvent>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace kv::uikit::test {
namespace {

constexpr int kName = 1;
constexpr int kPrice = 2;

struct GridKeys : ::testing::Test {
    ProductsDataSet ds{3};
    std::unique_ptr<GridHarness> h;
    void SetUp() override
    {
        ds.Open();
        h = std::make_unique<GridHarness>(&ds.source);
    }
};

TEST_F(GridKeys, WithoutCanInsertNoKeyAddsARecord)
{
    h->grid.setCanInsert(false);
    ds.Last();
    struct Case { Qt::Key key; Qt::KeyboardModifiers mods; };
    for (const Case& c : {Case{Qt::Key_Down, Qt::NoModifier}, Case{Qt::Key_Insert, Qt::ControlModifier},
                          Case{Qt::Key_Insert, Qt::NoModifier}}) {
        h->key(c.key, c.mods);
        EXPECT_EQ(ds.State(), dsBrowse) << c.key;
        EXPECT_EQ(ds.RecNo(), 3) << c.key;
        EXPECT_EQ(h->grid.Model().rowCount(), 3);
    }
    // Down still moves between existing records.
    ds.First();
    h->key(Qt::Key_Down);
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(GridKeys, DownOnTheLastRecordAppendsAndEscDropsIt)
{
    ds.Last();
    h->key(Qt::Key_Down);
    ASSERT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(h->grid.Model().rowCount(), 4);
    EXPECT_EQ(h->grid.currentIndex().row(), 3);
    h->key(Qt::Key_Down);   // an untouched new record stays where it is
    EXPECT_EQ(ds.State(), dsInsert);
    h->key(Qt::Key_Escape);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 3);
    // Plain Insert never inserts; Ctrl+Insert does.
    h->key(Qt::Key_Insert);
    EXPECT_EQ(ds.State(), dsBrowse);
    h->key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(ds.State(), dsInsert);
}

TEST_F(GridKeys, ArrowEventsReplaceTheArrows)
{
    int downs = 0;
    h->grid.OnArrowDown = [&](QObject*) { ++downs; };
    h->key(Qt::Key_Down);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(GridKeys, TypingEditsTheCellAndEnterPosts)
{
    h->grid.setSelectedIndex(kName);
    h->type("Tornillo");
    EXPECT_EQ(h->editorText(), "Tornillo");
    h->key(Qt::Key_Return);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.name.AsString(), "Tornillo");
    EXPECT_EQ(h->cell(0, kName), "Tornillo");
    // Tab goes to the next column; Esc drops what the editor holds.
    h->key(Qt::Key_Tab);
    EXPECT_EQ(h->grid.SelectedIndex(), kPrice);
    h->type("7");
    h->key(Qt::Key_Escape);
    EXPECT_FALSE(h->grid.EditorShowing());
    EXPECT_DOUBLE_EQ(ds.price.AsFloat(), 0.5);
}

// "###0.00": four integer digits and two decimals; the fifth integer digit and the third decimal
// are refused, the rest is typed and posted.
TEST_F(GridKeys, ANumberCellTakesWhatItsDisplayFormatHolds)
{
    ds.price.setDisplayFormat("###0.00");
    h->grid.setSelectedIndex(kPrice);
    h->type("12345");
    EXPECT_EQ(h->editorText(), "1234");
    h->type(".567");
    EXPECT_EQ(h->editorText(), "1234.56");
    h->key(Qt::Key_Backspace);
    h->key(Qt::Key_Backspace);
    h->type("5");
    h->key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(ds.price.AsFloat(), 1234.5);
    EXPECT_TRUE(h->failures.empty());
}

TEST_F(GridKeys, WithoutAFormatDigitsRunOnButTheSeparatorIsRefused)
{
    ds.price.setDisplayFormat("");
    h->grid.setSelectedIndex(kPrice);
    h->type("1234567.8");
    EXPECT_EQ(h->editorText(), "12345678");
}

TEST_F(GridKeys, TheSignKeyTogglesTheSign)
{
    ds.price.setDisplayFormat("###0.00");
    h->grid.setSelectedIndex(kPrice);
    h->key(Qt::Key_F2);
    h->grid.InplaceEditor()->setText("12");
    h->grid.InplaceEditor()->setCursorPosition(0);
    h->type("-");
    EXPECT_EQ(h->editorText(), "-12");
    EXPECT_EQ(ds.State(), dsEdit);
    h->type("-");
    EXPECT_EQ(h->editorText(), "12");
    h->type("-");
    h->key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(ds.price.AsFloat(), -12);
}

TEST_F(GridKeys, APastedNumberIsPostedAtOnce)
{
    ds.price.setDisplayFormat("###0.00");
    h->grid.setSelectedIndex(kPrice);
    QGuiApplication::clipboard()->setText("12.5");
    ASSERT_EQ(QGuiApplication::clipboard()->text(), "12.5");
    h->key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(h->grid.EditorShowing());
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(ds.price.AsFloat(), 12.5);
    // A paste wider than the format is refused and changes nothing.
    QGuiApplication::clipboard()->setText("12345");
    h->key(Qt::Key_V, Qt::ControlModifier);
    h->key(Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(ds.price.AsFloat(), 12.5);
}

// Letters pasted into a number cell: error 165 with the candidate text, and the cell keeps its value.
TEST_F(GridKeys, APastedTextThatIsNoNumberIsRefusedWith165)
{
    h->grid.setSelectedIndex(kPrice);
    const QString before = h->cell(0, kPrice);
    QGuiApplication::clipboard()->setText("12a");
    h->key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(h->failures.size(), 1u);
    EXPECT_EQ(h->failures[0].code, 165);
    EXPECT_EQ(h->failures[0].message, "El valor ingresado 12a no es de tipo numérico");
    EXPECT_FALSE(h->grid.EditorShowing());
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(ds.price.AsFloat(), 0.5);
    EXPECT_EQ(h->cell(0, kPrice), before);
}

TEST_F(GridKeys, LeavingTheGridDropsAnUntouchedNewRecord)
{
    ds.Last();
    h->key(Qt::Key_Down);
    ASSERT_EQ(ds.State(), dsInsert);
    QLineEdit elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    elsewhere.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(GridKeys, AReadOnlyPickListCellTakesNoTyping)
{
    h->grid.setSelectedIndex(kName);
    h->grid.Columns(kName).PickList = {"Arandela", "Tuerca"};
    h->grid.setReadOnlyPickList(true);
    h->key(Qt::Key_F2);
    ASSERT_TRUE(h->grid.EditorShowing());
    const QString before = h->editorText();
    h->type("x");   // a letter opens the list and searches it
    ASSERT_TRUE(h->grid.InplaceEditor()->ListVisible());
    h->key(Qt::Key_Delete);
    EXPECT_EQ(h->editorText(), before);
    h->key(Qt::Key_Escape);
    EXPECT_FALSE(h->grid.InplaceEditor()->ListVisible());
    EXPECT_EQ(h->editorText(), before);
    // Through its list the cell changes.
    h->key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(h->grid.InplaceEditor()->ListVisible());
    h->key(Qt::Key_Down);
    h->key(Qt::Key_Return);
    EXPECT_EQ(h->editorText(), "Arandela");
}

// Paste into a text cell replaces its text and posts it; the ellipsis style's F7 presses the button.
TEST_F(GridKeys, PasteAndTheEllipsisButtonInATextCell)
{
    h->grid.setSelectedIndex(kName);
    QGuiApplication::clipboard()->setText("Bisagra");
    h->key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(h->grid.EditorShowing());
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.name.AsString(), "Bisagra");

    int pressed = 0;
    h->grid.OnEditButtonClick = [&](QObject*) { ++pressed; };
    h->grid.Columns(kName).ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    h->key(Qt::Key_F7);
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(h->grid.EditorShowing());
    EXPECT_EQ(h->grid.InplaceEditor()->EditStyle(), TEditStyle::Ellipsis);
    h->key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pressed, 2);
    h->grid.Columns(kName).ButtonStyle = TColumnButtonStyle::cbsNone;
    h->key(Qt::Key_Escape);
    h->key(Qt::Key_F7);   // simple style: the editor shows and hides again
    EXPECT_EQ(pressed, 2);
    EXPECT_FALSE(h->grid.EditorShowing());
}

// Fixed data columns: Home and Left stop at the first scrollable column; the count is capped so one
// column stays scrollable, and a negative count is none.
TEST_F(GridKeys, FixedColumnsAreNotReachedByHomeAndLeft)
{
    struct Case { int set; int stored; };
    for (const Case& c : {Case{-3, 0}, Case{2, 2}, Case{9, h->grid.ColumnCount() - 1}}) {
        h->grid.setFixedCols(c.set);
        EXPECT_EQ(h->grid.FixedCols(), c.stored) << c.set;
    }
    h->grid.setFixedCols(0);
    h->grid.setSelectedIndex(0);
    h->grid.setFixedCols(1);
    EXPECT_EQ(h->grid.SelectedIndex(), 1);   // the current column moved off the fixed one
    h->grid.setSelectedIndex(kPrice);
    h->key(Qt::Key_Home);
    EXPECT_EQ(h->grid.SelectedIndex(), 1);
    h->key(Qt::Key_Left);
    EXPECT_EQ(h->grid.SelectedIndex(), 1);
    h->key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(h->grid.SelectedIndex(), 1);
    // Ctrl+Down and Ctrl+Up go to the last and the first record.
    h->key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ds.RecNo(), 3);
    h->key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ds.RecNo(), 1);
}

// With ViewColHint the grid's hint is split at line breaks, one line per data column, and the hint
// follows the column under the mouse.
TEST_F(GridKeys, ColumnHintsFollowTheMouse)
{
    h->grid.setHint("Codigo\r\nNombre del producto\nPrecio");
    h->grid.setViewColHint(true);
    struct Case { int column; const char* hint; };
    for (const Case& c : {Case{1, "Nombre del producto"}, Case{0, "Codigo"}, Case{2, "Precio"}, Case{3, ""}}) {
        const QPoint at = h->grid.visualRect(h->grid.Model().index(0, c.column)).center();
        QMouseEvent move(QEvent::MouseMove, at, h->grid.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(h->grid.viewport(), &move);
        EXPECT_EQ(h->grid.viewport()->toolTip(), c.hint) << c.column;
    }
}

} // namespace
} // namespace kv::uikit::test
