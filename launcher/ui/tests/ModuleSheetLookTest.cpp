// The open group's sheet in the "Módulos" panel looks like part of the navigation pane: flat, in
// the pane's grey (no black edge, no white box), and a group with no recent items says so in small
// grey text that goes with the first item. With KV_SHOT_DIR set the empty panel is kept for review.

#include "launcher/ui/MenuImages.h"
#include "launcher/ui/MenuPictures.h"
#include "launcher/ui/TModuleGroups.h"
#include "uikit/ImageList.h"
#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutSheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

const QColor Pane(0x6d, 0x6d, 0x6d);

class ModuleSheetLook : public ::testing::Test {
protected:
    uikit::TImageList large{32, 32}, small{16, 16};
    TModuleGroups groups{&large, &small};

    void SetUp() override
    {
        AppendMenuPictures(large);
        AppendMenuPictures(small);
        groups.resize(200, 420);
        groups.SetModules({{10001, "Ventas", ModuleImageIndex(10001, true)}, {10005, "Stock", ModuleImageIndex(10005, true)}});
        groups.SetActiveGroupIndex(0);
        groups.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&groups));
    }

    QImage Shot() { return groups.grab().toImage(); }

    // The pixels of the sheet's list lighter than the pane (text drawn on it), counted by their
    // distance from the list's middle line, and the lightest of them.
    struct Light {
        int nearMiddle = 0, elsewhere = 0, lightest = 0;
    };
    Light LightPixels(const QImage& shot) const
    {
        const QListWidget* links = groups.LinksView(0);
        const QRect area(links->viewport()->mapTo(&groups, QPoint(0, 0)), links->viewport()->size());
        Light light;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const int value = QColor(shot.pixel(x, y)).value();
                if (value <= Pane.value() + 0x20) continue;
                ++(std::abs(y - area.center().y()) < 20 ? light.nearMiddle : light.elsewhere);
                light.lightest = std::max(light.lightest, value);
            }
        return light;
    }
};

TEST_F(ModuleSheetLook, TheSheetIsFlatInThePaneColour)
{
    const QImage shot = Shot();
    const uikit::TShortcutSheet* sheet = groups.Bar()->ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    const QRect area(sheet->mapTo(&groups, QPoint(0, 0)), sheet->size());
    // Its left and top edges, and the list's own background next to them.
    for (const QPoint at : {area.topLeft(), QPoint(area.left(), area.center().y()), QPoint(area.center().x(), area.top()),
                            area.topLeft() + QPoint(4, 4), area.topLeft() + QPoint(area.width() / 2, 12)})
        EXPECT_EQ(QColor(shot.pixel(at)), Pane) << "at " << at.x() << "," << at.y();
    EXPECT_EQ(groups.LinksView(0)->frameShape(), QFrame::NoFrame);
}

TEST_F(ModuleSheetLook, AnEmptyGroupSaysSoUntilItsFirstItem)
{
    const Light empty = LightPixels(Shot());
    EXPECT_GT(empty.nearMiddle, 20) << "the hint is written across the middle";
    EXPECT_EQ(empty.elsewhere, 0);
    EXPECT_LE(empty.lightest, 0xc8) << "in grey, not the items' white";
    if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        Shot().save(QString::fromLocal8Bit(dir) + "/module-sheet-empty.png");
    }

    groups.AddProgramToRecentItems(0, 10, RecentMode::FromSettings, ModuleImageCount + 8, "Facturas (Facturación)");
    ASSERT_EQ(groups.LinksView(0)->count(), 1);
    QCoreApplication::processEvents();   // the list lays its items out from the loop
    const Light withItem = LightPixels(Shot());
    EXPECT_EQ(withItem.nearMiddle, 0) << "the hint is gone";
    EXPECT_GT(withItem.elsewhere, 20) << "the item's text at the top";
    EXPECT_EQ(withItem.lightest, 0xff) << "in white";
}

} // namespace
} // namespace kv::launcher
