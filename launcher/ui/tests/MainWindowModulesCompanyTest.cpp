// Changing the company (from its menu or the company list, and going back when that fails), an item's help (F1) and the desktop
// shortcut of a menu item.

#include "DialogTestSupport.h"
#include "MainWindowModulesTestSupport.h"

#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"
#include "launcher/ui/TfrmCompanySelect.h"
#include "platform/app/ShellLink.h"
#include "runtime/core/Exceptions.h"
#include "runtime/variant/Variant.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QStatusBar>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

namespace kv::launcher::testing {
namespace {

// Each row pairs a company's name (column 0) with its number (column 1), so the array is two rows
// by two columns; company 1 is the one the window starts in, which is why changing to 1 later does
// nothing.
Variant TwoCompanies()
{
    Variant rows = VarArrayCreate({0, 1, 0, 1}, VT_VARIANT);
    VarArrayPut(rows, Variant("Distribuidora del Sur"), {0, 0});
    VarArrayPut(rows, Variant(1), {0, 1});
    VarArrayPut(rows, Variant("Agro Norte"), {1, 0});
    VarArrayPut(rows, Variant(2), {1, 1});
    return rows;
}

class CompanyTest : public MainWindowModulesTest {
protected:
    void SetUp() override
    {
        // The companies go on the adapter before ShowWindow, so the window is built with both of
        // them.
        adapter->companies = TwoCompanies();
        window = ShowWindow();
    }
    std::unique_ptr<TfrmMenuKovex> window;
};

TEST_F(CompanyTest, TheCompanyMenuChangesCompanyAndRebuildsTheModules)
{
    const QList<QAction*> actions = window->CompanyMenu()->actions();
    ASSERT_GE(actions.size(), 2);
    // Entry 0 is company 1, the current one, so it is disabled; entry 1 is the other company, Agro
    // Norte.
    EXPECT_FALSE(actions[0]->isEnabled()) << "the current company";
    TMenuTreeView* sales = Modules().TreeOf(10001);
    sales->SelectNode(sales->FindByProcessNumber(102), false);
    // The name is set before the trigger so the status bar can show the new company once the
    // change ends.
    adapter->companyName = "Agro Norte";
    actions[1]->trigger();
    // Lets any queued work of the change run before the checks.
    QCoreApplication::processEvents();

    EXPECT_EQ(adapter->companyChanges, (std::vector<std::int32_t>{2}));
    // Node 102 was selected at the start, so the old company's section records it under
    // Module_10001 before the trees are replaced.
    EXPECT_NE(SettingsText().find("[LAST_POSITION_COMPANY_1]\r\nModule_10001=102\r\n"), std::string::npos)
        << "the old company's positions are saved first";
    EXPECT_EQ(Modules().Groups().GroupCount(), 3);
    EXPECT_NE(Modules().TreeOf(10001), sales) << "the new company's menus";
    EXPECT_EQ(window->statusBar()->findChild<QLabel*>("stbPanel1")->text(), QStringLiteral("Empresa: Agro Norte"));
    EXPECT_FALSE(window->CompanyMenu()->actions()[1]->isEnabled()) << "the menu follows the new company";
}

// The text size the user chose stays on the menu trees made for another company.
TEST_F(CompanyTest, TreesOfAnotherCompanyKeepTheChosenTextSize)
{
    // The font is enlarged before the change, so the new company's trees must inherit this size
    // and not the default one.
    window->LargerFonts();
    const int size = window->FontSize();
    adapter->companyName = "Agro Norte";
    window->CompanyMenu()->actions()[1]->trigger();
    QCoreApplication::processEvents();
    const auto trees = window->PanelBody("dpProcesos")->findChildren<TMenuTreeView*>();
    ASSERT_FALSE(trees.empty());
    for (const TMenuTreeView* tree : trees) EXPECT_EQ(tree->font().pointSize(), size) << tree->ModuleNumber();
}

TEST_F(CompanyTest, TheCompanyListMarksTheCurrentCompanyAndChangesToThePickedOne)
{
    QStringList listed;
    QString marked;
    // The list opens modally after the menu's click is handled; pick the other company there.
    bool answered = false;
    // The list runs modally and would block the trigger, so the handler is registered first. It
    // records the rows and the marked row, picks Agro Norte and clicks OK.
    whenDialogShows("kv::launcher::TfrmCompanySelect", [&](QWidget* shown) {
        auto* list = static_cast<TfrmCompanySelect*>(shown);
        for (int row = 0; row < list->lvSelect->topLevelItemCount(); ++row)
            listed << list->lvSelect->topLevelItem(row)->text(0);
        marked = list->lvSelect->currentItem() ? list->lvSelect->currentItem()->text(0) : QString();
        const QList<QTreeWidgetItem*> other = list->lvSelect->findItems(QStringLiteral("Agro Norte"), Qt::MatchExactly);
        if (!other.isEmpty()) list->lvSelect->setCurrentItem(other.front());
        list->btnOk->click();
        answered = true;
    });
    adapter->companyName = "Agro Norte";
    // The last entry of the company menu is the company list, as the text check below shows.
    window->CompanyMenu()->actions().back()->trigger();
    auto* company = window->statusBar()->findChild<QLabel*>("stbPanel1");
    // Polls for up to 30 s until the dialog has answered, the status bar names the new company,
    // the progress text is cleared and updates are enabled again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return answered && company->text() == QStringLiteral("Empresa: Agro Norte") &&
               window->statusBar()->currentMessage().isEmpty() && window->updatesEnabled();
    }, 30000)) << "the change did not end: " << company->text().toStdString();

    EXPECT_EQ(window->CompanyMenu()->actions().back()->text(), QStringLiteral("Lista de &Empresas..."));
    // The list shows Agro Norte first, although TwoCompanies puts Distribuidora del Sur in row 0.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Agro Norte"), QStringLiteral("Distribuidora del Sur")}));
    EXPECT_EQ(marked, QStringLiteral("Distribuidora del Sur"));
    EXPECT_EQ(adapter->companyChanges, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(window->statusBar()->findChild<QLabel*>("stbPanel1")->text(), QStringLiteral("Empresa: Agro Norte"));
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "the change's progress text is gone";
    EXPECT_TRUE(window->updatesEnabled());
}

TEST_F(CompanyTest, AFailedChangeIsShownAndGoesBack)
{
    // The first answer fails the change to 2 and the second lets the return to 1 succeed, so the
    // adapter sees changes {2, 1} and the modules stay on company 1's module 10001.
    adapter->changeAnswers = {false, true};
    Modules().ChangeCompany(2);
    EXPECT_EQ(adapter->companyChanges, (std::vector<std::int32_t>{2, 1}));
    ASSERT_FALSE(adapter->messages.empty());
    EXPECT_EQ(adapter->messages.back().text, "La empresa no está disponible");
    EXPECT_EQ(adapter->messages.back().flags, 48);
    EXPECT_EQ(Modules().Groups().GroupCount(), 3);
    EXPECT_EQ(window->CurrentModule(), 10001);
}

TEST_F(CompanyTest, WhenGoingBackFailsTooThePlatformErrorIsRaised)
{
    // Both answers fail. On the Talvo platform this raises RaisedPlatformError code 1000;
    // otherwise it raises a plain Exception with the generic text.
    adapter->changeAnswers = {false, false};
    try {
        Modules().ChangeCompany(2);
        FAIL() << "a company change that can't go back must raise";
    } catch (const RaisedPlatformError& error) {
        EXPECT_EQ(error.code, 1000);
    }
    adapter->talvoPlatform = false;
    // The first attempt used up both answers, so they are set again for the second run.
    adapter->changeAnswers = {false, false};
    try {
        Modules().ChangeCompany(2);
        FAIL() << "a company change that can't go back must raise";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  "Se detectó una situación inesperada. Por favor comuníquese con el administrador del sistema.");
    }
}

TEST_F(CompanyTest, ChangingToTheCurrentCompanyDoesNothing)
{
    Modules().ChangeCompany(1);
    EXPECT_TRUE(adapter->companyChanges.empty());
}

TEST_F(CompanyTest, HelpWithoutAFileNameOrWithAMissingFileRaisesItsCode)
{
    TMenuTreeView* tree = Modules().TreeOf(10001);
    tree->SelectNode(tree->FindByProcessNumber(103), false);
    struct Case { const char* moduleFile; std::int32_t code; std::string params; };
    // With no file name the code is 1344 with empty params. With a name whose file does not exist
    // (ventas.chm is not written here), the code is 1476 and the params carry the full path under
    // folder.
    for (const Case& c : {Case{"", 1344, ""}, Case{"ventas.chm", 1476, folder.string() + "/ventas.chm"}}) {
        adapter->moduleHelpFile = c.moduleFile;
        try {
            Modules().ShowItemHelp(*tree);
            FAIL() << c.code;
        } catch (const RaisedPlatformError& error) {
            EXPECT_EQ(error.code, c.code);
            EXPECT_EQ(error.params, c.params);
        }
    }
    // Off the platform the same missing help raises a plain Exception instead.
    adapter->talvoPlatform = false;
    adapter->moduleHelpFile = "";
    EXPECT_THROW(Modules().ShowItemHelp(*tree), Exception);
    try {
        Modules().ShowHelp(10001, "/no/such/ayuda.chm", 0);
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "No se encontró el archivo de ayuda (/no/such/ayuda.chm)");
    }
    // None of the failing cases reached the help viewer.
    EXPECT_TRUE(helps.empty());
}

TEST_F(CompanyTest, F1ShowsTheHelpFileAtTheItemsContextOrItsContents)
{
    // The file is written so it exists in folder and both calls reach the viewer.
    std::ofstream(folder / "ventas.chm") << "help";
    adapter->moduleHelpFile = "ventas.chm";
    TMenuTreeView* tree = Modules().TreeOf(10001);
    tree->Node(4).Data()->HelpContext = 55;   // "Facturas"
    tree->SelectNode(&tree->Node(4), false);
    // F1 on the tree shows node 4's help at its context 55. Node 5, whose context this test leaves
    // unset, then opens the contents (HH_DISPLAY_TOC).
    QTest::keyClick(tree, Qt::Key_F1);
    tree->SelectNode(&tree->Node(5), false);
    Modules().ShowItemHelp(*tree);
    ASSERT_EQ(helps.size(), 2u);
    EXPECT_EQ(helps[0].file, (folder / "ventas.chm").string());
    EXPECT_EQ(helps[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(helps[0].data, 55u);
    EXPECT_EQ(helps[1].command, HH_DISPLAY_TOC);
}

TEST_F(CompanyTest, ADraggedItemBecomesADesktopEntryForItsProgram)
{
    TMenuTreeView* tree = Modules().TreeOf(10001);
    // The entry's file name joins the item and its folder, the module, the company and the user.
    // ReadShellLink reads back the target, arguments, working folder and icon written into it.
    const std::filesystem::path file =
        MakeDesktopShortcut(*adapter, *tree->FindByProcessNumber(103), "Ventas", folder);
    EXPECT_EQ(file, folder / "Facturación - Facturas en el módulo Ventas en Distribuidora del Sur con el usuario "
                             "ana.desktop");
    const auto link = ReadShellLink(file);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->target, folder.string() + "/VENTAS.EXE");
    EXPECT_EQ(link->arguments, "\"DEMO01\" \"ana\" \"P103\" 0 N 103");
    EXPECT_EQ(link->workingFolder, folder.string() + "/");
    EXPECT_EQ(link->iconIndex, 2);
    // Node 3 is a folder, so no entry can be made for it.
    EXPECT_THROW(MakeDesktopShortcut(*adapter, tree->Node(3), "Ventas", folder), Exception) << "a folder";
}

// The entry starts the program where the window's start finds it: a program file named without a
// folder lies in the program folder, which is also where it runs. The user's backslash stays in
// the entry's name.
TEST_F(CompanyTest, ADesktopEntryStartsTheProgramFromTheProgramFolder)
{
    // With a program folder set, the bare VENTAS.EXE resolves inside BIN, and BIN is also the
    // working folder.
    adapter->programFolder = (folder / "BIN").string();
    // The backslash in the user name is kept as it is in the entry's file name.
    adapter->userName = "CENTRAL\\ana";
    TMenuTreeView* tree = Modules().TreeOf(10001);
    const std::filesystem::path file =
        MakeDesktopShortcut(*adapter, *tree->FindByProcessNumber(103), "Ventas", folder);
    EXPECT_EQ(file.filename(), "Facturación - Facturas en el módulo Ventas en Distribuidora del Sur con el usuario "
                               "CENTRAL\\ana.desktop");
    const auto link = ReadShellLink(file);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->target, (folder / "BIN").string() + "/VENTAS.EXE");
    EXPECT_EQ(link->workingFolder, (folder / "BIN").string() + "/");
}

} // namespace
} // namespace kv::launcher::testing
