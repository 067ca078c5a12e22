// A module's menu: one node per visible row in row order, each with the record of its row; rows
// hidden by "IdMenu.lst" leave no trace but a log line; any failure leaves the menu to be built
// again on the next request.

#include "launcher/core/tests/menu/MenuTestSupport.h"

#include <algorithm>

namespace kv::launcher::menutest {
namespace {

class MenuLoad : public MenuAdapterTest {
protected:
    // Module 10001 gets a menu through SetMenu, while 10011 never has one, which
    // AModuleWithoutMenuRowsStaysNotLoaded relies on.
    MenuLoad() { server->company->modules = Variant(ModulesRecordset({{10001, "&Ventas"}, {10011, "&Impuestos"}})); }

    void SetMenu(std::int32_t module, const std::vector<MenuRow>& rows)
    {
        server->company->menus[module] = Variant(MenuRecordset(rows));
    }
    bool Logged(const std::string& message) const
    {
        // The match is on a whole message, not a part of one.
        const auto messages = LogMessages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
};

// Ventas
//   Facturas            (folder)
//     Factura A         812
//     Factura B         813  hidden by the platform's list
//   Remitos             820
// Informes              830  hidden by the ERP's list (10000 + 30)
// Ayuda                 840
const std::vector<MenuRow> SalesMenu = {
    {1, "Ventas", 1, "", "", "", ""},
    {2, "Facturas", 2, "", "", "", ""},
    {812, "Factura A", 3, "ventas.exe", "/A", "/opt/ventas", "835"},
    {813, "Factura B", 3, "ventas.exe", "/B", "", ""},
    {820, "Remitos", 2, "remitos.exe", "", "", ""},
    {10030, "Informes", 1, "informes.exe", "", "", ""},
    {840, "Ayuda", 1, "ayuda.exe", "", "", "7"},
};

TEST_F(MenuLoad, VisibleRowsBecomeNodesInRowOrderWithTheirRecords)
{
    // The fixture's sessions select the _AR sections. "EXCLUDE_AR" lists ERP rows by process less
    // 10000, so 30 hides 10030. "TALVO_EXCLUDE_AR" lists platform rows by their own number, so it
    // hides 813.
    WriteSystemFile("IdMenu.lst", "[EXCLUDE_AR]\r\n30\r\n[TALVO_EXCLUDE_AR]\r\n813\r\n");
    SetMenu(10001, SalesMenu);
    adapter->LoadModuleMenu(10001);

    TMenuTree& tree = TreeOf(10001);
    ASSERT_EQ(tree.Count(), 5u);
    struct Node { std::string text; int level; std::string description; std::string program; std::string process; };
    // A row's level 1 becomes node level 0. Rows without a program show their path of quoted texts
    // joined by "|". Rows with a program show their plain text.
    const std::vector<Node> expected = {
        {"Ventas", 0, "\"Ventas\"", "", ""},
        {"Facturas", 1, "\"Ventas\"|\"Facturas\"", "", ""},
        {"Factura A", 2, "Factura A", "ventas.exe", "812"},
        {"Remitos", 1, "Remitos", "remitos.exe", "820"},
        {"Ayuda", 0, "Ayuda", "ayuda.exe", "840"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        IMenuNode& node = tree.Node(i);
        ASSERT_NE(node.Data(), nullptr) << i;
        EXPECT_EQ(node.Text(), expected[i].text) << i;
        EXPECT_EQ(node.Level(), expected[i].level) << i;
        EXPECT_EQ(node.Data()->Description, expected[i].description) << i;
        EXPECT_EQ(node.Data()->ProgramFile, expected[i].program) << i;
        EXPECT_EQ(node.Data()->ProcessNumber, expected[i].process) << i;
        EXPECT_EQ(node.Data()->ModuleNumber, 10001) << i;
        EXPECT_TRUE(node.Data()->Built) << i;
    }
    const TMenuItemData& item = *tree.Node(2).Data();
    EXPECT_EQ(item.Parameters, "/A");
    EXPECT_EQ(item.Folder, "/opt/ventas");
    // The last field is parsed as a number, and an empty one gives 0.
    EXPECT_EQ(item.HelpContext, 835);   // as the row has it; the help lookup maps it
    EXPECT_EQ(tree.Node(4).Data()->HelpContext, 7);
    EXPECT_EQ(tree.Node(0).Data()->HelpContext, 0);
    EXPECT_TRUE(ModuleOf(10001).MenuLoaded);
    // A count of 0 means the load left no update open on the tree.
    EXPECT_EQ(tree.UpdateCount(), 0);
}

TEST_F(MenuLoad, TheLogShowsBothPassesAndEachHiddenItem)
{
    WriteSystemFile("IdMenu.lst", "[TALVO_EXCLUDE_AR]\r\n813\r\n");
    SetMenu(10001, SalesMenu);
    adapter->LoadModuleMenu(10001);
    // A hidden item is logged during the first pass, between the two pass markers.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "INICIO | TMenuAdapterTalvo.GetMenuItems, Module: 10001",
                                 "T_AUDI | Primer recorrida del menú",
                                 "T_AUDI | Opción de menú no visible: Factura B [IdMenu: 813]",
                                 "T_AUDI | Segunda recorrida del menú",
                                 "SALIDA | TMenuAdapterTalvo.GetMenuItems, Module: 10001",
                             }));
}

TEST_F(MenuLoad, TheCountryOfTheSessionChoosesTheSections)
{
    // 25 and 10025 are hidden through the _AR sections. EXCLUDE_CL 26 is ignored, so row 26 stays
    // visible.
    WriteSystemFile("IdMenu.lst", "[EXCLUDE_AR]\r\n25\r\n[TALVO_EXCLUDE_AR]\r\n25\r\n[EXCLUDE_CL]\r\n26\r\n");
    SetMenu(10001, {{25, "Plataforma", 1, "a.exe", "", "", ""},
                    {10025, "ERP", 1, "b.exe", "", "", ""},
                    {10026, "Chile", 1, "c.exe", "", "", ""},
                    {26, "Otro", 1, "d.exe", "", "", ""}});
    adapter->LoadModuleMenu(10001);
    TMenuTree& tree = TreeOf(10001);
    ASSERT_EQ(tree.Count(), 2u);
    EXPECT_EQ(tree.Node(0).Text(), "Chile");
    EXPECT_EQ(tree.Node(1).Text(), "Otro");
}

TEST_F(MenuLoad, WithoutTheListNothingIsHidden)
{
    SetMenu(10001, SalesMenu);
    adapter->LoadModuleMenu(10001);
    EXPECT_EQ(TreeOf(10001).Count(), SalesMenu.size());
    EXPECT_TRUE(ModuleOf(10001).MenuLoaded);
}

TEST_F(MenuLoad, ALevelGapIsClosedAndLogged)
{
    // Factura A jumps from level 1 to 3. It is placed under Ventas and a line is logged. A row
    // with level 0 becomes a level 0 node, the same as level 1.
    SetMenu(10001, {{1, "Ventas", 1, "", "", "", ""},
                    {812, "Factura A", 3, "ventas.exe", "", "", ""},
                    {2, "Stock", 1, "", "", "", ""},
                    {3, "Sin nivel", 0, "x.exe", "", "", ""}});
    adapter->LoadModuleMenu(10001);
    TMenuTree& tree = TreeOf(10001);
    ASSERT_EQ(tree.Count(), 4u);
    EXPECT_EQ(tree.Node(1).Parent(), &tree.Node(0));
    EXPECT_EQ(tree.Node(1).Data()->ProcessNumber, "812");
    EXPECT_EQ(tree.Node(3).Level(), 0);
    EXPECT_TRUE(Logged("T_AUDI | Nivel de menú fuera de secuencia: Factura A [IdMenu: 812, Nivel: 3]"));
}

TEST_F(MenuLoad, LineBreaksAndTabsInDescriptionsCannotShiftTheNodes)
{
    // Carriage returns, line feeds and tabs are removed from the text, so "\tFactura\tA" shows
    // "FacturaA".
    SetMenu(10001, {{1, "Ven\r\ntas", 1, "", "", "", ""},
                    {812, "\tFactura\tA", 2, "ventas.exe", "", "", ""},
                    {813, "", 2, "ventas.exe", "", "", ""},
                    {814, "Factura C", 2, "ventas.exe", "", "", ""}});
    adapter->LoadModuleMenu(10001);
    TMenuTree& tree = TreeOf(10001);
    ASSERT_EQ(tree.Count(), 4u);
    EXPECT_EQ(tree.Node(0).Text(), "Ventas");
    EXPECT_EQ(tree.Node(1).Text(), "FacturaA");
    EXPECT_EQ(tree.Node(1).Data()->Description, "FacturaA");
    EXPECT_EQ(tree.Node(1).Level(), 1);
    EXPECT_EQ(tree.Node(2).Data()->ProcessNumber, "813");   // an empty description keeps its node
    EXPECT_EQ(tree.Node(3).Data()->ProcessNumber, "814");
}

// The administration menu starts with the module's own row, "&Administración": its accelerator
// marker, and any other, is no part of what a node shows.
TEST_F(MenuLoad, AcceleratorMarkersAreNotShown)
{
    // The module row has level 0 and its child has level 2, yet the child's path shows it under
    // the module row.
    SetMenu(10001, {{900, "&Administración", 0, "", "", "", ""},
                    {901, "&Usuarios", 2, "", "", "", ""},
                    {902, "Alta de usuarios", 3, "admin.exe", "", "", ""}});
    adapter->LoadModuleMenu(10001);
    TMenuTree& tree = TreeOf(10001);
    ASSERT_EQ(tree.Count(), 3u);
    EXPECT_EQ(tree.Node(0).Text(), "Administración");
    EXPECT_EQ(tree.Node(1).Text(), "Usuarios");
    EXPECT_EQ(tree.Node(1).Data()->Description, "\"Administración\"|\"Usuarios\"");
}

TEST_F(MenuLoad, LongFieldsAreCutByCharacters)
{
    // The cut counts characters, not bytes: 79 'x' then "ñ" makes 80, and the two-byte "ñ" is kept
    // whole.
    const std::string longName = std::string(79, 'x') + "ñandú";   // the 80th character is two bytes
    const std::string longFolder(100, 'd');
    const std::string folderName = std::string(40, 'f') + "ñ" + std::string(40, 'g');
    SetMenu(10001, {{1, folderName, 1, "", "", "", ""},
                    {812, longName, 2, std::string(250, 'p') + ".exe", std::string(201, 'a'), longFolder, ""},
                    {1234567, "Larga", 2, "b.exe", "", "", ""}});
    adapter->LoadModuleMenu(10001);
    TMenuTree& tree = TreeOf(10001);
    const TMenuItemData& item = *tree.Node(1).Data();
    EXPECT_EQ(item.Description, std::string(79, 'x') + "ñ");
    // The program file is cut to 200 characters, which drops ".exe". Parameters are also cut to
    // 200, the folder to 80, and the process number to 6 digits (1234567 gives "123456").
    EXPECT_EQ(item.ProgramFile, std::string(200, 'p'));
    EXPECT_EQ(item.Parameters, std::string(200, 'a'));
    EXPECT_EQ(item.Folder, std::string(80, 'd'));
    EXPECT_EQ(tree.Node(2).Data()->ProcessNumber, "123456");
    // "…" + 40 f + ñ + 40 g + "…" is 83 characters: the folder's path is cut to 80.
    EXPECT_EQ(tree.Node(0).Data()->Description, "\"" + std::string(40, 'f') + "ñ" + std::string(38, 'g'));
}

TEST_F(MenuLoad, AFailureLeavesTheMenuToBeBuiltAgain)
{
    SetMenu(10001, SalesMenu);
    // failMenus makes the company's menu request fail.
    server->company->failMenus = true;
    adapter->LoadModuleMenu(10001);
    EXPECT_FALSE(ModuleOf(10001).MenuLoaded);
    // A failed load leaves MenuLoaded false and no update open on the tree.
    EXPECT_EQ(TreeOf(10001).UpdateCount(), 0);

    server->company->failMenus = false;
    adapter->LoadModuleMenu(10001);
    EXPECT_TRUE(ModuleOf(10001).MenuLoaded);
    // The retry asks the server again, so the menu is requested twice in all.
    EXPECT_EQ(server->company->menuCalls, 2);
}

TEST_F(MenuLoad, AModuleWithoutMenuRowsStaysNotLoaded)
{
    adapter->LoadModuleMenu(10011);   // the company answers no recordset
    EXPECT_FALSE(ModuleOf(10011).MenuLoaded);
    EXPECT_EQ(TreeOf(10011).Count(), 0u);
    // The test only shows that this call for 10099 returns without raising.
    adapter->LoadModuleMenu(10099);   // not a module of the company: nothing happens
}

TEST_F(MenuLoad, AnUnreadableListLeavesTheMenuNotLoaded)
{
    // A folder with the list's name exists but cannot be read as a file.
    std::filesystem::create_directory(systemDir / "IdMenu.lst");   // there, but no file to read
    SetMenu(10001, SalesMenu);
    adapter->LoadModuleMenu(10001);
    EXPECT_FALSE(ModuleOf(10001).MenuLoaded);
}

} // namespace
} // namespace kv::launcher::menutest
