// The main window's per-user settings files: names, [Menu] keys and defaults, module order, the
// first-run reset and user names that must never reach a path.

#include "MainWindowTestSupport.h"

#include "launcher/ui/MenuSettings.h"
#include "runtime/ini/IniFile.h"

#include <fstream>

namespace kv::launcher::testing {
namespace {

using MenuSettingsTest = MainWindowTest;

TEST_F(MenuSettingsTest, FilesAreNamedAfterTheUserInTheWorkingFolder)
{
    // All three file names come from the user name, inside the given folder.
    const MenuSettings settings(folder, "ana");
    EXPECT_EQ(settings.SettingsFile(), folder / "menu_ana.ini");
    EXPECT_EQ(settings.DockLayoutFile(), folder / "menu_ana_dock.ini");
    EXPECT_EQ(settings.BarLayoutFile(), folder / "menu_ana_bars.ini");
}

TEST_F(MenuSettingsTest, MissingKeysReadAsTheirDefaults)
{
    const MenuSettings settings(folder, "ana");
    MenuWindowSettings current;
    current.left = 11, current.top = 12, current.width = 640, current.height = 480;
    current.lockedPanels = false;
    // With no file, the position, size and locked panels come from the current settings passed in;
    // the other fields take fixed defaults.
    const MenuWindowSettings read = settings.Read(current, 1280, true);
    EXPECT_EQ(read.left, 11);
    EXPECT_EQ(read.top, 12);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_EQ(read.state, MenuWindowState::Normal);
    EXPECT_FALSE(read.lockedPanels);
    EXPECT_TRUE(read.showTitlePanel);
    EXPECT_EQ(read.fontSize, 8);
    EXPECT_EQ(read.moduleOrder, BuiltInModuleOrder(true));
    EXPECT_FALSE(settings.FirstRunDone());
    EXPECT_FALSE(settings.BarsResetDone());
    EXPECT_FALSE(std::filesystem::exists(settings.SettingsFile())) << "reading writes nothing";
}

TEST_F(MenuSettingsTest, WritesTheMenuKeysAndReadsThemBack)
{
    const MenuSettings settings(folder, "ana");
    std::filesystem::create_directories(folder);
    // The fields in order: left, top, width, height, state, locked panels, title panel, font size,
    // module order.
    const MenuWindowSettings written{20, 30, 900, 600, MenuWindowState::Normal, false, true, 3, {10001, 6, 10024}};
    settings.Write(written, true);

    const IniFile file(settings.SettingsFile());
    struct Case { const char* key; const char* value; };
    // A normal state is stored as 0, booleans as 0 or 1, and the module order as a comma-separated
    // list.
    for (const auto& c : std::vector<Case>{{"WLeft", "20"}, {"WTop", "30"}, {"WWidth", "900"}, {"WHeight", "600"},
                                           {"WindowState", "0"}, {"LockedPanels", "0"}, {"VerPanelTitulo", "1"},
                                           {"CurrentModulesOrder", "10001,6,10024"}, {"FontSize", "3"}})
        EXPECT_EQ(file.readString("Menu", c.key, "?"), c.value) << c.key;
    // A plain write adds neither the first-run mark nor the bar-reset mark.
    EXPECT_FALSE(file.valueExists("Menu", "MenuNuevoInicializado.9"));
    EXPECT_FALSE(file.valueExists("Menu", "MenuBars.1"));

    const MenuWindowSettings read = settings.Read(MenuWindowSettings{}, 1280, true);
    EXPECT_EQ(read.left, 20);
    EXPECT_EQ(read.width, 900);
    EXPECT_FALSE(read.lockedPanels);
    EXPECT_EQ(read.fontSize, 3) << "a small size is kept as it is";
    EXPECT_EQ(read.moduleOrder, written.moduleOrder);
}

TEST_F(MenuSettingsTest, AMaximisedWindowKeepsItsCurrentPosition)
{
    WriteFile("menu_ana.ini", "[Menu]\r\nWindowState=2\r\nWLeft=5\r\nWWidth=300\r\n");
    MenuWindowSettings current;
    current.left = 40, current.width = 800;
    // WindowState 2 reads as Maximized, and then the stored WLeft and WWidth give way to the
    // current ones.
    const MenuWindowSettings read = MenuSettings(folder, "ana").Read(current, 1280, true);
    EXPECT_EQ(read.state, MenuWindowState::Maximized);
    EXPECT_EQ(read.left, 40);
    EXPECT_EQ(read.width, 800);
}

TEST_F(MenuSettingsTest, TheTitlePanelIsShownByDefaultOnlyOnScreensWiderThan800)
{
    const MenuSettings settings(folder, "ana");
    // With no file, a screen 800 wide hides the title panel and one 801 wide shows it.
    EXPECT_FALSE(settings.Read({}, 800, true).showTitlePanel);
    EXPECT_TRUE(settings.Read({}, 801, true).showTitlePanel);
}

TEST_F(MenuSettingsTest, TheOtherPlatformStoresModuleNumbers10000Higher)
{
    const std::vector<std::int32_t> builtIn = BuiltInModuleOrder(true);
    ASSERT_EQ(builtIn.size(), 27u);
    EXPECT_EQ(builtIn.front(), 10001);
    EXPECT_EQ(builtIn[9], 6);
    EXPECT_EQ(builtIn.back(), 10024);
    const std::vector<std::int32_t> other = BuiltInModuleOrder(false);
    EXPECT_EQ(other.front(), 1);
    // With the flag false, each built-in number is 10000 lower: 10001 becomes 1 and 6 becomes
    // -9994.
    EXPECT_EQ(other[9], -9994);
    EXPECT_EQ(other.back(), 24);

    struct Case { const char* text; bool talvo; std::vector<std::int32_t> order; };
    // The stored numbers are always in the flag-true form; false subtracts 10000. Blanks, commas
    // and line breaks part entries, empty and non-numeric entries are dropped, and an empty text
    // gives an empty order.
    for (const auto& c : std::vector<Case>{{"10001,10023", true, {10001, 10023}},
                                           {"10001,10023", false, {1, 23}},
                                           {"10003 10002\r\n6,,x,10005", true, {10003, 10002, 6, 10005}},
                                           {"", true, {}}})
        EXPECT_EQ(ParseModuleOrder(c.text, c.talvo), c.order) << c.text;

    // Writing adds 10000 when the flag is false, so {1, 23, 5} is stored as "10001,10023,10005".
    EXPECT_EQ(ModuleOrderText({1, 23, 5}, false), "10001,10023,10005");
    EXPECT_EQ(ModuleOrderText({10001, 6}, true), "10001,6");

    std::filesystem::create_directories(folder);
    const MenuSettings settings(folder, "ana");
    // The order {3, 1} written with the flag false is stored as "10003,10001" and reads back as
    // {3, 1}.
    settings.Write(MenuWindowSettings{0, 0, 0, 0, MenuWindowState::Normal, true, true, 8, {3, 1}}, false);
    EXPECT_EQ(IniFile(settings.SettingsFile()).readString("Menu", "CurrentModulesOrder", ""), "10003,10001");
    EXPECT_EQ(settings.ReadModuleOrder(false), (std::vector<std::int32_t>{3, 1}));
}

TEST_F(MenuSettingsTest, TheFirstRunDeletesOnlyTheUsersOwnThreeFiles)
{
    // Besides the user's three files there are names that merely begin like them and a file of
    // another kind for the same user.
    for (const char* name : {"menu_ana.ini", "menu_ana_dock.ini", "menu_ana_bars.ini", "menu_anabel.ini",
                             "menu_ana_old.ini", "Cliente_ana.ini"})
        WriteFile(name, "[Menu]\r\nFontSize=12\r\n");
    const MenuSettings settings(folder, "ana");
    settings.ResetForFirstRun();
    // menu_ana.ini is still listed although its FontSize reads as the default, so it is a new file
    // holding the first-run mark.
    EXPECT_EQ(FolderFiles(),
              (std::vector<std::string>{"Cliente_ana.ini", "menu_ana.ini", "menu_ana_old.ini", "menu_anabel.ini"}));
    EXPECT_TRUE(settings.FirstRunDone());
    EXPECT_EQ(IniFile(settings.SettingsFile()).readInteger("Menu", "FontSize", 8), 8) << "the old file is gone";
}

TEST_F(MenuSettingsTest, TheBarResetDeletesOnlyTheBarLayout)
{
    WriteFile("menu_ana_dock.ini", "[Layout]\r\nState=AAAA\r\n");
    WriteFile("menu_ana_bars.ini", "[Bars]\r\nbarMenu=4,1\r\n");
    const MenuSettings settings(folder, "ana");
    settings.ResetBarLayout();
    EXPECT_TRUE(settings.BarsResetDone());
    // The dock layout stays; menu_ana.ini now exists, holding what BarsResetDone reads.
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"menu_ana.ini", "menu_ana_dock.ini"}));
}

TEST_F(MenuSettingsTest, AWriteKeepsWhatAnotherWindowWroteMeanwhile)
{
    WriteFile("menu_ana.ini", "[Menu]\r\nMenuNuevoInicializado.9=1\r\n[LAST_POSITION_COMPANY_1]\r\nModule=3\r\n");
    const MenuSettings settings(folder, "ana");
    // A write with default settings leaves alone keys it does not write: the first-run mark and
    // another section.
    settings.Write(MenuWindowSettings{}, true);
    const IniFile file(settings.SettingsFile());
    EXPECT_TRUE(file.readBool("Menu", "MenuNuevoInicializado.9", false));
    EXPECT_EQ(file.readString("LAST_POSITION_COMPANY_1", "Module", ""), "3");
}

TEST_F(MenuSettingsTest, UserNamesThatCouldLeaveTheFolderAreRefused)
{
    // A slash, a backslash, "..", or an embedded null byte makes the constructor throw
    // EMenuSettings.
    for (const std::string& name : std::vector<std::string>{"../ana", "x/ana", "CENTRAL\\ana", "..", std::string("a\0b", 3)}) {
        EXPECT_THROW(MenuSettings(folder, name), EMenuSettings) << name;
    }
    // A refused name leaves the folder uncreated.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(MenuSettingsTest, LayoutFilesHoldTheStateAndRefuseAnythingElse)
{
    std::filesystem::create_directories(folder);
    const MenuSettings settings(folder, "ana");
    // The state's 10 bytes include 0x00 and 0xff, so the round trip must keep every byte.
    const QByteArray state("\x00\xff state \x01", 10);
    MenuSettings::WriteLayout(settings.DockLayoutFile(), state);
    EXPECT_EQ(MenuSettings::ReadLayout(settings.DockLayoutFile()), state);

    // A missing file, a value that is not base64 and a value of 2,097,152 characters all give no
    // state.
    EXPECT_EQ(MenuSettings::ReadLayout(folder / "missing.ini"), std::nullopt);
    WriteFile("bad.ini", "[Layout]\r\nState=not*base64!\r\n");
    EXPECT_EQ(MenuSettings::ReadLayout(folder / "bad.ini"), std::nullopt);
    WriteFile("huge.ini", "[Layout]\r\nState=" + std::string(2 << 20, 'A') + "\r\n");
    EXPECT_EQ(MenuSettings::ReadLayout(folder / "huge.ini"), std::nullopt);

    MenuSettings::WriteBarLayout(settings.BarLayoutFile(), {{"barMenu", 4, true}, {"barSistema", 8, false}});
    // The written file and a hand-written one with a non-numeric area and a visibility of 2 must
    // both read as only the two good bars, in file order.
    WriteFile("bars.ini", "[Bars]\r\nbarMenu=4,1\r\nbroken=x,1\r\nbarSistema=8,0\r\nodd=4,2\r\n");
    for (const auto& file : {settings.BarLayoutFile(), folder / "bars.ini"}) {
        const auto bars = MenuSettings::ReadBarLayout(file);
        ASSERT_EQ(bars.size(), 2u) << file;
        EXPECT_EQ(bars[0].name, "barMenu");
        EXPECT_EQ(bars[0].area, 4);
        EXPECT_TRUE(bars[0].visible);
        EXPECT_EQ(bars[1].name, "barSistema");
        EXPECT_FALSE(bars[1].visible);
    }
}

} // namespace
} // namespace kv::launcher::testing
