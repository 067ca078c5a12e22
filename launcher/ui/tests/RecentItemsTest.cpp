// The recent items of a module: their order, the five-item limit and how the settings file keeps
// them (and the last positions) per company.

#include "launcher/ui/MenuImages.h"
#include "launcher/ui/RecentItems.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"
#include "runtime/ini/IniFile.h"
#include "uikit/ImageList.h"
#include "uikit/ShortcutButton.h"
#include "uikit/ShortcutList.h"

#include <QListWidget>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kv::launcher {
namespace {

// Checks a module's recent links at three levels: RecentList on its own, the settings file that
// keeps the links and the last positions per module and company, and the groups widget that feeds
// the list from a menu tree. A run from the tree moves its link to the top and keeps at most five
// links. Stored items and runs from the list append in order without reordering. SettingsTest
// gives each test an empty temporary folder for the settings file. ModuleGroupsTest adds a tree
// with process numbers, a groups widget over it, and a DescribeItem look-up that turns a process
// number of module 10001 into a link.
std::vector<std::int32_t> numbers(const RecentList& list)
{
    std::vector<std::int32_t> result;
    for (const RecentLink& link : list.Links()) result.push_back(link.processNumber);
    return result;
}

std::string fileText(const std::filesystem::path& path)
{
    // The file is read as raw bytes so the comparisons below see the exact CRLF line endings.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using Numbers = std::vector<std::int32_t>;

TEST(RecentList, KeepsTheFiveNewestRunsFromTheTree)
{
    RecentList list;
    // The sixth run pushes out number 1, the oldest, and each Add from the tree returns true.
    for (std::int32_t n = 1; n <= 6; ++n) EXPECT_TRUE(list.Add({n, "p" + std::to_string(n), 0}, RecentMode::FromTree));
    EXPECT_EQ(numbers(list), (Numbers{6, 5, 4, 3, 2}));
    // Repeating 3 moves the existing link to the top, and the new caption and image are dropped.
    EXPECT_TRUE(list.Add({3, "other caption", 7}, RecentMode::FromTree));
    EXPECT_EQ(numbers(list), (Numbers{3, 6, 5, 4, 2}));
    EXPECT_EQ(list.Links()[0].caption, "p3") << "the moved link is the one that was there";
}

TEST(RecentList, RunsFromTheListAndStoredItemsKeepTheOrder)
{
    RecentList list;
    // Stored items append in the order given, and Add returns false for them.
    for (std::int32_t n : {10, 20, 30}) EXPECT_FALSE(list.Add({n, "x", 0}, RecentMode::FromSettings));
    EXPECT_EQ(numbers(list), (Numbers{10, 20, 30}));
    // A run from the list of an existing link leaves it in place, and a new number is appended at
    // the end.
    EXPECT_FALSE(list.Add({30, "x", 0}, RecentMode::FromRecent));
    EXPECT_FALSE(list.Add({40, "x", 0}, RecentMode::FromRecent));
    EXPECT_EQ(numbers(list), (Numbers{10, 20, 30, 40}));
    // With five links already present, 60 is not added.
    for (std::int32_t n : {50, 60}) list.Add({n, "x", 0}, RecentMode::FromSettings);
    EXPECT_EQ(numbers(list), (Numbers{10, 20, 30, 40, 50}));
}

class SettingsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return std::filesystem::path(folder.path().toStdString()) / "menu_ana.ini"; }
    QTemporaryDir folder;
};

// Saving erases the module's section and writes the links in order; other sections stay.
TEST_F(SettingsTest, SavedRecentItemsHaveTheirExactSectionKeysAndValues)
{
    IniFile settings(file());
    settings.writeString("Menu", "Ancho", "800");
    // This stale key in the module's section must be erased by the save.
    settings.writeString("RECENTS_MODULE_10001_COMPANY_1", "9", "old|1");
    // Keys are process numbers, and each value is the caption, a bar and the image index, written
    // in list order.
    SaveRecentItems(settings, 10001, "1", {{3030, "Facturas (Ventas\\Documentos)", 30}, {12, "Remitos", 255}});
    // Saving an empty list for module 10002 writes no section at all, as the expected text shows.
    SaveRecentItems(settings, 10002, "2", {});
    EXPECT_EQ(fileText(file()), "[Menu]\r\nAncho=800\r\n\r\n"
                                "[RECENTS_MODULE_10001_COMPANY_1]\r\n"
                                "3030=Facturas (Ventas\\Documentos)|30\r\n"
                                "12=Remitos|255\r\n");

    EXPECT_EQ(LoadRecentItems(settings, 10001, "1"),
              (std::vector<RecentLink>{{3030, "Facturas (Ventas\\Documentos)", 30}, {12, "Remitos", 255}}));
}

TEST_F(SettingsTest, LoadingSkipsKeysThatAreNotNumbersOrZeroAndKeepsTheFileOrder)
{
    std::ofstream(file(), std::ios::binary) << "[RECENTS_MODULE_7_COMPANY_A1]\r\n"
                                               "500=Saldos|31\r\n"
                                               "abc=No|1\r\n"
                                               "0=Cero|1\r\n"
                                               "20=Sin imagen\r\n"
                                               "100=Mal|x\r\n"
                                               "7=Con | barra|4\r\n";
    // Keys "abc" and "0" are skipped, a missing or non-numeric image becomes 0, and the caption
    // stops at the first bar, which gives "Con " for the last key.
    EXPECT_EQ(LoadRecentItems(IniFile(file()), 7, "A1"),
              (std::vector<RecentLink>{{500, "Saldos", 31}, {20, "Sin imagen", 0}, {100, "Mal", 0}, {7, "Con ", 0}}));
    // Company A2 has no section, so nothing is loaded.
    EXPECT_TRUE(LoadRecentItems(IniFile(file()), 7, "A2").empty());
}

TEST_F(SettingsTest, LastPositionsArePerCompanyAndModule)
{
    IniFile settings(file());
    // With nothing stored, the last position reads -1 and the active group index returns the
    // default passed in.
    EXPECT_EQ(ReadLastPosition(settings, "1", 10001), -1);
    EXPECT_EQ(ReadActiveGroupIndex(settings, "1", 4), 4);
    WriteLastPosition(settings, "1", 10001, 3030);
    WriteActiveGroupIndex(settings, "1", 2);
    // Both values share the company's section, and the position key names its module.
    EXPECT_EQ(fileText(file()), "[LAST_POSITION_COMPANY_1]\r\nModule_10001=3030\r\nActiveGroupIndex=2\r\n");
    EXPECT_EQ(ReadLastPosition(settings, "1", 10001), 3030);
    EXPECT_EQ(ReadLastPosition(settings, "2", 10001), -1);
    EXPECT_EQ(ReadActiveGroupIndex(settings, "1", 0), 2);
}

// The groups widget over a real tree: captions come from the tree, runs from the tree are saved.
class ModuleGroupsTest : public SettingsTest {
protected:
    ModuleGroupsTest()
    {
        // Taking the lines in order gives node indices 0 to 10: Facturas is 2, Recibos 5, Clientes
        // 9 and Plan de cuentas 10.
        tree.LoadFromLines("Ventas\n\tDocumentos\n\t\tFacturas\n\t\tRemitos\n\t\tNotas\n\t\tRecibos\n\t\tPedidos\n"
                           "\t\tPresupuestos\nArchivos\n\tClientes\nPlan de cuentas\n");
        // Each chosen node gets process number 100 plus its index, so 102 to 107, 109 and 110
        // exist, and the folders have none.
        for (std::size_t i : {2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u}) {
            auto data = std::make_unique<TMenuItemData>();
            data->ProgramFile = "p";
            data->ProcessNumber = std::to_string(100 + i);
            tree.Node(i).SetData(std::move(data));
        }
        images.Add(QPixmap(16, 16));
        tree.ApplyBranchImages(images);
        groups.setSettings(settings, "1");
        groups.SetModules({{10001, "Ventas", 6}, {10002, "Stock", 7}});
        groups.SetActiveGroupIndex(0);
        // Only module 10001 is described, and a number that the tree does not hold gives no link.
        groups.DescribeItem = [this](std::int32_t module, std::int32_t number) -> std::optional<RecentLink> {
            if (module != 10001) return std::nullopt;
            const IMenuNode* node = tree.FindByProcessNumber(number);
            if (!node) return std::nullopt;
            return RecentLinkForNode(tree, *node);
        };
    }
    std::string section() const { return "RECENTS_MODULE_10001_COMPANY_1"; }

    std::shared_ptr<IniFile> settings = std::make_shared<IniFile>(file());
    TMenuTreeView tree{10001};
    uikit::TImageList images{16, 16};
    TModuleGroups groups{&images, &images};
};

TEST_F(ModuleGroupsTest, ASixthRunDropsTheOldestAndARepeatMovesToTheTopWithoutACopy)
{
    for (std::int32_t n : {102, 103, 104, 105, 106, 107}) groups.AddProgramToRecentItems(0, n, RecentMode::FromTree, 0, "");
    EXPECT_EQ(numbers(groups.Recent(0)), (Numbers{107, 106, 105, 104, 103}));
    // Repeating 105 moves it to the top without adding a second entry.
    groups.AddProgramToRecentItems(0, 105, RecentMode::FromTree, 0, "");
    EXPECT_EQ(numbers(groups.Recent(0)), (Numbers{105, 107, 106, 104, 103}));
    ASSERT_EQ(groups.LinksView(0)->count(), 5);
    // Node 105 is Recibos, captioned with its folder path in parentheses.
    EXPECT_EQ(groups.LinksView(0)->item(0)->text(), QStringLiteral("Recibos (Ventas\\Documentos)"));
    EXPECT_EQ(groups.Recent(0).Links()[0].imageIndex, NoFolderImage + ModuleImageCount);
    const auto stored = settings->sectionValues(section());
    ASSERT_EQ(stored.size(), 5u);
    // The section keeps the links top first, each value being the caption followed by a bar and
    // its image index.
    EXPECT_EQ(stored[0], (std::pair<std::string, std::string>{"105", "Recibos (Ventas\\Documentos)|285"}));
    EXPECT_EQ(stored[1].first, "107");

    groups.AddProgramToRecentItems(0, 109, RecentMode::FromTree, 0, "");   // under "Archivos": picture 2
    EXPECT_EQ(groups.Recent(0).Links()[0], (RecentLink{109, "Clientes (Archivos)", 2 + ModuleImageCount}));
}

// An item at the root of the menu has no folders to name: its caption is its text alone, also when
// an older settings file kept it with empty parentheses.
TEST_F(ModuleGroupsTest, ARootItemIsNamedWithoutEmptyParentheses)
{
    groups.AddProgramToRecentItems(0, 110, RecentMode::FromTree, 0, "");
    ASSERT_EQ(groups.LinksView(0)->count(), 1);
    EXPECT_EQ(groups.LinksView(0)->item(0)->text(), QStringLiteral("Plan de cuentas"));
    // A root item is stored under its process number with its caption and its no-folder image.
    EXPECT_EQ(settings->readString(section(), "110", ""), "Plan de cuentas|" + std::to_string(NoFolderImage + ModuleImageCount));

    // An older value with empty parentheses overwrites it, and 109 is added after it.
    settings->writeString(section(), "110", "Plan de cuentas ()|31");
    settings->writeString(section(), "109", "Clientes (Archivos)|2");
    TModuleGroups again(&images, &images);
    again.setSettings(settings, "1");
    again.SetModules({{10001, "Ventas", 6}});
    // A second widget sharing the settings reads the same module and company section.
    again.LoadRecentItems(0);
    ASSERT_EQ(again.Recent(0).Links().size(), 2u);
    // Loading strips the empty parentheses, and the links follow the order of the keys in the
    // file.
    EXPECT_EQ(again.Recent(0).Links()[0].caption, "Plan de cuentas");
    EXPECT_EQ(again.Recent(0).Links()[1].caption, "Clientes (Archivos)");
}

TEST_F(ModuleGroupsTest, ARunFromTheListNeitherReordersNorSaves)
{
    for (std::int32_t n : {102, 103}) groups.AddProgramToRecentItems(0, n, RecentMode::FromTree, 0, "");
    const std::string before = fileText(file());
    // A run from the list leaves both the order and the file's bytes unchanged.
    groups.AddProgramToRecentItems(0, 102, RecentMode::FromRecent, 0, "");
    EXPECT_EQ(numbers(groups.Recent(0)), (Numbers{103, 102}));
    EXPECT_EQ(fileText(file()), before);
    // DescribeItem finds no node for 999, so even a run from the tree adds nothing.
    groups.AddProgramToRecentItems(0, 999, RecentMode::FromTree, 0, "");   // no longer in the menu
    EXPECT_EQ(numbers(groups.Recent(0)), (Numbers{103, 102}));
}

TEST_F(ModuleGroupsTest, StoredItemsComeBackInOrderAndClearingErasesThem)
{
    for (std::int32_t n : {102, 103, 104}) groups.AddProgramToRecentItems(0, n, RecentMode::FromTree, 0, "");
    TModuleGroups again(&images, &images);
    again.setSettings(settings, "1");
    again.SetModules({{10001, "Ventas", 6}});
    again.LoadRecentItems(0);
    // Because they were saved top first, the links come back newest first, 104 down to 102.
    EXPECT_EQ(numbers(again.Recent(0)), (Numbers{104, 103, 102}));
    EXPECT_EQ(again.Recent(0).Links()[2].caption, "Facturas (Ventas\\Documentos)");

    again.SetActiveGroupIndex(0);
    // Clearing empties the list, its view and the stored section.
    again.ClearActiveRecentItems();
    EXPECT_TRUE(again.Recent(0).Links().empty());
    EXPECT_EQ(again.LinksView(0)->count(), 0);
    EXPECT_FALSE(settings->sectionExists(section()));
}

TEST_F(ModuleGroupsTest, AFailingLookUpIsSwallowed)
{
    // A look-up that throws must leave the list empty, and the exception must not reach the
    // caller.
    groups.DescribeItem = [](std::int32_t, std::int32_t) -> std::optional<RecentLink> {
        throw std::runtime_error("sin menú");
    };
    EXPECT_NO_THROW(groups.AddProgramToRecentItems(0, 102, RecentMode::FromTree, 0, ""));
    EXPECT_TRUE(groups.Recent(0).Links().empty());
}

TEST_F(ModuleGroupsTest, GroupsFollowTheModulesAndReportTheActiveOne)
{
    ASSERT_EQ(groups.GroupCount(), 2);
    EXPECT_EQ(groups.Group(1).caption, "Stock");
    EXPECT_EQ(groups.ModuleList()->Items().GetCount(), 2);
    EXPECT_EQ(groups.ModuleList()->Items().GetItem(1)->Data, 10002);
    EXPECT_EQ(groups.ModuleList()->Items().GetItem(1)->Caption(), QStringLiteral("Stock"));
    QSignalSpy changes(&groups, &TModuleGroups::activeModuleChanged);
    groups.SetActiveGroupIndex(1);
    EXPECT_EQ(groups.ActiveModule(), 10002);
    ASSERT_EQ(changes.count(), 1);
    // The signal carries the module number of the newly active group.
    EXPECT_EQ(changes[0][0].toInt(), 10002);
    // An index past the last group is ignored, and the active index stays 1.
    groups.SetActiveGroupIndex(5);
    EXPECT_EQ(groups.ActiveGroupIndex(), 1);
    EXPECT_EQ(groups.GroupIndexOfModule(10001), 0);
    EXPECT_EQ(groups.GroupIndexOfModule(3), -1);
}

// The module list fills its sheet as the panel grows, so the modules that fit need no scrolling.
TEST_F(ModuleGroupsTest, TheModuleListFillsItsSheetAsThePanelGrows)
{
    groups.resize(120, 200);
    groups.show();
    // Resizing after show and then running the event loop lets the list follow its sheet's new
    // size.
    groups.resize(250, 700);
    QCoreApplication::processEvents();
    uikit::TShortcutList* list = groups.ModuleList();
    EXPECT_EQ(list->size(), list->parentWidget()->size());
    EXPECT_GT(list->height(), 200);
    EXPECT_FALSE(list->downButton()->isVisible()) << "both modules fit";
}

TEST_F(ModuleGroupsTest, ClickingARecentLinkReportsItsModuleAndProcess)
{
    groups.AddProgramToRecentItems(0, 103, RecentMode::FromTree, 0, "");
    QSignalSpy clicks(&groups, &TModuleGroups::recentLinkClicked);
    QListWidget* links = groups.LinksView(0);
    // Emitting itemClicked acts as a click on the first link, and the signal reports module 10001
    // and process 103.
    emit links->itemClicked(links->item(0));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 10001);
    EXPECT_EQ(clicks[0][1].toInt(), 103);
}

} // namespace
} // namespace kv::launcher
