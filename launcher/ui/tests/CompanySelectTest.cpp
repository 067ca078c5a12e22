/*
 * Exercises the company chooser through SelectCompany. It takes a Variant of company rows, an
 * optional image list, the current company number and an out number, and returns whether a company
 * was chosen. Each test registers a whenDialogShows callback before calling SelectCompany, so the
 * modal list can be inspected and then closed from the event loop. The checks cover sort order,
 * the selected and ghosted current row, row icons, sizing against the caption and a long name, how
 * the way of closing decides the answer, and two row layouts.
 */
#include "DialogTestSupport.h"

#include "launcher/ui/TfrmCompanySelect.h"
#include "uikit/ImageList.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kv::launcher::testing {
namespace {

// Namespace-qualified because whenDialogShows matches it with QObject::inherits.
constexpr const char* CompanySelectClass = "kv::launcher::TfrmCompanySelect";
// Differs from the blue of every other image, so the centre pixel of a row's icon shows whether it
// carries the company image.
const QColor CompanyColour(0xC0, 0x20, 0x20);

// Two-dimensional company rows (row, then column), as the session hands them out.
Variant companyRows(const std::vector<std::pair<std::string, std::int32_t>>& rows)
{
    // Bounds are inclusive pairs: rows 0 to n-1 and columns 0 to 1, with column 0 the name and
    // column 1 the number. For four rows that gives {0, 3, 0, 1}.
    Variant array = VarArrayCreate({0, static_cast<std::int32_t>(rows.size()) - 1, 0, 1}, VT_VARIANT);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(rows.size()); ++i) {
        VarArrayPut(array, rows[i].first, {i, 0});
        VarArrayPut(array, rows[i].second, {i, 1});
    }
    return array;
}

// Names mix upper and lower case and the numbers are out of order, so the expected list shows
// sorting by name that ignores case, with "andes" ahead of "Bosque".
const Variant Companies = companyRows({{"Pacífico", 2}, {"andes", 1}, {"Zeta", 10}, {"Bosque", 3}});

// Twelve images; the company image (11) alone is red.
struct Images {
    uikit::TImageList list{16, 16};
    Images()
    {
        for (int i = 0; i < 12; ++i) {
            QPixmap picture(16, 16);
            picture.fill(i == TfrmCompanySelect::CompanyImageIndex ? CompanyColour : QColor(Qt::blue));
            list.Add(picture);
        }
    }
};

QStringList captions(const QTreeWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

QTreeWidgetItem* itemNamed(const QTreeWidget* list, const QString& name)
{
    // Matches column 0 exactly and returns the first hit, or null when there is none; the
    // long-name test guards against that null.
    const auto found = list->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

QColor iconCentre(const QTreeWidgetItem* item)
{
    // Samples the middle pixel (8, 8) of the icon drawn at 16 by 16, enough to tell which solid
    // colour the picture was filled with.
    return item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8);
}

// The list opens sorted by name, the current company selected and ghosted, every row with the
// company image.
TEST(CompanySelect, OpensSortedWithTheCurrentCompanySelectedAndGhosted)
{
    Images images;
    TfrmCompanySelect dialog;
    QStringList shown;
    QStringList selected;
    std::vector<bool> cut;
    QColor current, other;
    whenDialogShows(CompanySelectClass, [&](QWidget* widget) {
        auto* list = static_cast<TfrmCompanySelect*>(widget)->lvSelect;
        shown = captions(list);
        for (QTreeWidgetItem* item : list->selectedItems())
            selected << item->text(0);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            cut.push_back(list->topLevelItem(i)->data(0, TfrmCompanySelect::CutRole).toBool());
        current = iconCentre(itemNamed(list, "Pacífico"));
        other = iconCentre(itemNamed(list, "Bosque"));
        keepShot(widget, QStringLiteral("company-select"));
        widget->close();
    });
    std::int32_t number = -1;
    // The current company is given as the string "2" and still selects Pacífico, whose number is
    // 2. Closing the window without OK returns false and leaves number at -1.
    EXPECT_FALSE(dialog.SelectCompany(Companies, &images.list, Variant("2"), number));
    EXPECT_EQ(number, -1);

    EXPECT_EQ(shown, (QStringList{"andes", "Bosque", "Pacífico", "Zeta"}));
    EXPECT_EQ(selected, QStringList{"Pacífico"});
    EXPECT_EQ(cut, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(other, CompanyColour);
    // The current row is drawn ghosted, so its centre pixel is expected to differ from the plain
    // red.
    EXPECT_NE(current, CompanyColour);
    EXPECT_EQ(dialog.height(), 296);
    EXPECT_GE(dialog.width(), 228);
    EXPECT_EQ(dialog.minimumSize(), QSize(175, 103));
    EXPECT_EQ(dialog.lvSelect->headerItem()->text(0), QStringLiteral("Nombre"));
    EXPECT_FALSE(dialog.lvSelect->header()->sectionsClickable());
    EXPECT_FALSE(dialog.lvSelect->rootIsDecorated());
}

// The title bar has room for "Seleccione la empresa" beside its buttons (the designed 228 pixels
// cut it short), and a long company name shows whole, its picture beside it.
TEST(CompanySelect, IsWideEnoughForItsCaptionAndItsLongestName)
{
    const QString longName = QStringLiteral("Distribuidora Pacífico del Norte Grande S.A.");
    Images images;
    TfrmCompanySelect dialog;
    // The title font is taken to be the dialog font in bold, and CaptionButtonsRoom adds the space
    // the window's own buttons need.
    QFont title = dialog.font();
    title.setBold(true);
    EXPECT_GE(dialog.width(), QFontMetrics(title).horizontalAdvance(dialog.windowTitle()) +
                                  TfrmCompanySelect::CaptionButtonsRoom);
    {
        // The title bar shows the program's name after the caption.
        const QString before = QGuiApplication::applicationDisplayName();
        // Changes an application-wide setting; the previous name is restored after the check so
        // that later tests see it unchanged.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Talvo"));
        TfrmCompanySelect named;
        EXPECT_GE(named.width(), QFontMetrics(title).horizontalAdvance(QStringLiteral("Seleccione la empresa — Talvo")) +
                                     TfrmCompanySelect::CaptionButtonsRoom);
        QGuiApplication::setApplicationDisplayName(before);
    }
    int room = 0;
    int needed = 0;
    whenDialogShows(CompanySelectClass, [&](QWidget* widget) {
        auto* list = static_cast<TfrmCompanySelect*>(widget)->lvSelect;
        QTreeWidgetItem* item = itemNamed(list, longName);
        room = list->viewport()->width();
        // Needed width is the row's left edge plus the icon width plus the text's advance. It
        // stays 0 when the row is missing, so the ASSERT below fails instead of passing without a
        // check.
        needed = item ? list->visualItemRect(item).left() + list->iconSize().width() +
                            list->fontMetrics().horizontalAdvance(longName)
                      : 0;
        keepShot(widget, QStringLiteral("company-select-long-name"));
        widget->close();
    });
    std::int32_t number = -1;
    // The return value is ignored because only widths matter here and the callback closes the
    // window.
    dialog.SelectCompany(companyRows({{"andes", 1}, {longName.toStdString(), 2}}), &images.list, Variant("1"), number);
    ASSERT_GT(needed, 0);
    EXPECT_GE(room, needed);
}

// How the dialog closes decides the answer: OK or a double click with a row selected give that
// row's company; OK with no row, a double click on no row, or Cancel give none.
TEST(CompanySelect, AnswerFollowsTheSelectionAndHowTheDialogCloses)
{
    enum class Close { Ok, OkWithoutSelection, DoubleClickOnRow, DoubleClickOnNothing, Cancel };
    struct Case {
        Close close;
        bool chosen;
        std::int32_t number;
    };
    // OK keeps the preselected current company, 2. A double click picks Bosque, whose number is 3.
    // Every way that chooses nothing leaves number at -1.
    for (const Case& c : std::vector<Case>{{Close::Ok, true, 2},
                                           {Close::OkWithoutSelection, false, -1},
                                           {Close::DoubleClickOnRow, true, 3},
                                           {Close::DoubleClickOnNothing, false, -1},
                                           {Close::Cancel, false, -1}}) {
        TfrmCompanySelect dialog;
        whenDialogShows(CompanySelectClass, [&](QWidget* widget) {
            auto* list = static_cast<TfrmCompanySelect*>(widget)->lvSelect;
            switch (c.close) {
            case Close::Ok: clickButton(widget, "&Aceptar"); break;
            case Close::OkWithoutSelection:
                list->clearSelection();
                clickButton(widget, "&Aceptar");
                break;
            case Close::DoubleClickOnRow: {
                const QRect row = list->visualItemRect(itemNamed(list, "Bosque"));
                // As the system delivers it: a click, then the double click.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
                // If the double click left the dialog open, a failure is recorded and Cancel is
                // pressed so that SelectCompany still returns.
                if (widget->isVisible()) {
                    ADD_FAILURE() << "a double click on a row left the dialog open";
                    clickButton(widget, "&Cancelar");
                }
                break;
            }
            case Close::DoubleClickOnNothing:
                list->clearSelection();
                // Emits the list's itemDoubleClicked signal with a null item, standing for a
                // double click on no row; the dialog must not choose, and is then cancelled.
                list->itemDoubleClicked(nullptr, 0);
                if (widget->isVisible())
                    clickButton(widget, "&Cancelar");
                break;
            case Close::Cancel: clickButton(widget, "&Cancelar"); break;
            }
        });
        std::int32_t number = -1;
        // No image list is given here, and the current company is a Variant holding the integer 2
        // rather than a string.
        EXPECT_EQ(dialog.SelectCompany(Companies, nullptr, Variant(2), number), c.chosen) << int(c.close);
        EXPECT_EQ(number, c.number) << int(c.close);
    }
}

// The log-on server hands the rows as one array per company; a malformed row is left out.
TEST(CompanySelect, TakesOneArrayPerCompanyToo)
{
    // The second company has no number, so only the other two rows are expected, sorted as Este,
    // Norte.
    const Variant rows = VarArrayOf({VarArrayOf({"Norte", 4}), VarArrayOf({"Sur"}), VarArrayOf({"Este", 5})});
    TfrmCompanySelect dialog;
    QStringList shown;
    whenDialogShows(CompanySelectClass, [&](QWidget* widget) {
        shown = captions(static_cast<TfrmCompanySelect*>(widget)->lvSelect);
        clickButton(widget, "&Aceptar");
    });
    std::int32_t number = -1;
    // The current value "5" selects Este, and OK returns its number.
    EXPECT_TRUE(dialog.SelectCompany(rows, nullptr, Variant("5"), number));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(shown, (QStringList{"Este", "Norte"}));
}

} // namespace
} // namespace kv::launcher::testing
