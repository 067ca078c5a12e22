// The menus that follow the module groups and the user's companies.

#include "launcher/ui/MenuPictures.h"
#include "launcher/ui/ModuleMenus.h"
#include "launcher/ui/TModuleGroups.h"
#include "runtime/variant/Variant.h"
#include "uikit/ImageList.h"
#include "uikit/ShortcutList.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::launcher {
namespace {

// Fills Qt menus from the module groups and from a company table, then checks the texts, numbers,
// icons and enabled state of their actions and what a trigger sends to the pick callback. The
// fixture loads the menu pictures into one 16-pixel image list, which it passes as both image
// lists, and sets three modules, the last with image index -1. pick records every number it
// receives, so a test reads picked after triggering an action. companyTable builds the two-column
// variant table that the company menu reads, and texts flattens a menu to its captions, with "-"
// for a separator.
Variant companyTable(int count)
{
    Variant array = VarArrayCreate({0, count - 1, 0, 1}, VT_VARIANT);
    for (std::int32_t i = 0; i < count; ++i) {
        VarArrayPut(array, Variant("Empresa " + std::to_string(i)), {i, 0});
        // Column 1 holds i + 1, so row 2 carries number 3, which is the current company "3" passed
        // below.
        VarArrayPut(array, Variant(i + 1), {i, 1});
    }
    return array;
}

std::vector<QString> texts(const QMenu& menu)
{
    std::vector<QString> result;
    for (const QAction* action : menu.actions()) result.push_back(action->isSeparator() ? "-" : action->text());
    return result;
}

class ModuleMenusTest : public ::testing::Test {
protected:
    ModuleMenusTest()
    {
        AppendMenuPictures(images);
        groups.SetModules({{10001, "Ventas", 6}, {10005, "Stock", 10}, {99, "Sin imagen", -1}});
    }
    uikit::TImageList images{16, 16};
    TModuleGroups groups{&images, &images};
    std::vector<std::int32_t> picked;
    PickNumber pick = [this](std::int32_t number) { picked.push_back(number); };
};

TEST_F(ModuleMenusTest, GoMenuHasOneActionPerGroupThatPicksItsModule)
{
    QMenu menu;
    // The stale action shows that filling the menu first clears what was there.
    menu.addAction("stale");
    FillGoMenu(menu, groups, &images, pick);
    EXPECT_EQ(texts(menu), (std::vector<QString>{"Ventas", "Stock", "Sin imagen"}));
    EXPECT_EQ(menu.actions()[1]->data().toInt(), 10005);
    EXPECT_FALSE(menu.actions()[0]->icon().isNull());
    // The module with image index -1 gets no icon in this menu.
    EXPECT_TRUE(menu.actions()[2]->icon().isNull());
    menu.actions()[1]->trigger();
    EXPECT_EQ(picked, (std::vector<std::int32_t>{10005}));
}

TEST_F(ModuleMenusTest, ModulesHelpAddsTheDashboardOnlyWhenVisible)
{
    QMenu menu;
    FillModulesHelpMenu(menu, groups, &images, std::nullopt, pick);
    EXPECT_EQ(menu.actions().size(), 3);
    // Refilling replaces the three earlier actions rather than adding to them, and the dashboard
    // entry goes last.
    FillModulesHelpMenu(menu, groups, &images, DashboardHelpEntry{"Tablero de comando", 10016}, pick);
    EXPECT_EQ(texts(menu), (std::vector<QString>{"Ventas", "Stock", "Sin imagen", "Tablero de comando"}));
    // Unlike in the Go menu, here even the module with image index -1 carries an icon.
    for (const QAction* action : menu.actions()) EXPECT_FALSE(action->icon().isNull());
    menu.actions()[3]->trigger();
    EXPECT_EQ(picked, (std::vector<std::int32_t>{10016}));
}

// Rows 0 to 10 only; the current company shows but cannot be picked.
TEST_F(ModuleMenusTest, CompanyMenuListsRowsUpToIndexTenWithTheCurrentOneDisabled)
{
    struct Case { int rows; std::size_t companies; };
    // With 14 rows only indices 0 to 10 are listed, which gives 11 companies; 0 rows give none.
    for (const Case& c : std::vector<Case>{{0, 0}, {3, 3}, {11, 11}, {14, 11}}) {
        QMenu menu;
        int listShown = 0;
        FillCompanyMenu(menu, companyTable(c.rows), "3", &images, pick, [&] { ++listShown; });
        const auto actions = menu.actions();
        // The two extra actions are the separator and the company list entry.
        ASSERT_EQ(static_cast<std::size_t>(actions.size()), c.companies + 2) << c.rows;
        EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
        EXPECT_EQ(actions.back()->text(), QStringLiteral("Lista de &Empresas..."));
        actions.back()->trigger();
        EXPECT_EQ(listShown, 1);
        for (std::size_t i = 0; i < c.companies; ++i) {
            EXPECT_EQ(actions[i]->text(), QString::fromStdString("Empresa " + std::to_string(i)));
            EXPECT_EQ(actions[i]->data().toInt(), static_cast<int>(i) + 1);
            EXPECT_EQ(actions[i]->isEnabled(), i != 2) << i;
            EXPECT_FALSE(actions[i]->icon().isNull());
        }
    }
    QMenu menu;
    // The row with no number ("Sur") is left out, a null image list and an empty list callback are
    // accepted, and "5" disables "Este".
    FillCompanyMenu(menu, VarArrayOf({VarArrayOf({"Norte", 4}), VarArrayOf({"Sur"}), VarArrayOf({"Este", 5})}), "5",
                    nullptr, pick, {});
    EXPECT_EQ(texts(menu), (std::vector<QString>{"Norte", "Este", "-", "Lista de &Empresas..."}));
    EXPECT_FALSE(menu.actions()[1]->isEnabled());
    menu.actions()[0]->trigger();
    EXPECT_EQ(picked, (std::vector<std::int32_t>{4}));
}

TEST_F(ModuleMenusTest, ModuleListPopUpChecksTheStyleInUse)
{
    QMenu menu;
    groups.FillModuleListMenu(menu);
    EXPECT_EQ(texts(menu), (std::vector<QString>{"Iconos &Grandes", "Iconos &Pequeños"}));
    EXPECT_FALSE(menu.actions()[0]->isChecked());
    EXPECT_TRUE(menu.actions()[1]->isChecked());
    // Triggering the large-icons action changes the module list's style, and the next fill shows
    // that change in its checks.
    menu.actions()[0]->trigger();
    EXPECT_EQ(groups.ModuleList()->Style(), uikit::ssLargeImages);
    groups.FillModuleListMenu(menu);
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    EXPECT_FALSE(menu.actions()[1]->isChecked());
}

} // namespace
} // namespace kv::launcher
