// The launcher's road from sign-on to a running module program, with the real daemons and
// programs: the menu adapter over a log-on session that signs on through this account's kvlogond
// (the wrapper made by MakeLogOnServer) at vostreld, module programs (kvmodule under the menu's
// names) started by the shell start with the session's command line, and the self-update handed
// to the real update administrator. Only the desktop's edges that need a person are stood in for:
// the interactive-user answer and the message box.

#include "RoadInstallation.h"
#include "ShellChildren.h"

#include "launcher/core/MenuAdapterTalvo.h"
#include "launcher/core/TLogueoDesktop.h"
#include "platform/files/FileVersion.h"
#include "platform/logon/MakeLogOnServer.h"
#include "runtime/os/Os.h"
#include "runtime/os/ShellExecute.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv::launcher::road {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* Andes = "Comercial Andes Ltda.";
constexpr std::int32_t Sales = 10002;
constexpr std::int32_t Administration = 50;
constexpr auto ReportWait = 30s;

struct Box {
    std::string text;
    std::string caption;
};

// What one menu node shows and carries.
struct NodeRow {
    std::string text;
    int level;
    std::string programFile;
    std::string parameters;
    std::string processNumber;
    std::string folder;
    std::int32_t helpContext;
    std::string description;

    bool operator==(const NodeRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const NodeRow& row)
{
    return out << "{" << row.text << ", " << row.level << ", " << row.programFile << ", " << row.parameters << ", "
               << row.processNumber << ", " << row.folder << ", " << row.helpContext << ", " << row.description << "}";
}

class LauncherRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        try {
            installation_ = new RoadInstallation();
        } catch (const std::exception& error) {
            setUpFailure_ = error.what();
        }
    }
    static void TearDownTestSuite()
    {
        delete installation_;
        installation_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(installation_, nullptr) << setUpFailure_;
        daemons_ = RunningChildren();
        Desktop edges = systemDesktop();
        edges.isInteractiveUser = [] { return true; };
        edges.systemMessageBox = [this](std::int32_t, const std::string& text, const std::string& caption,
                                        std::int32_t flags) {
            boxes_.push_back({text, caption});
            return DefaultButton(flags);
        };
        desktop_ = std::make_unique<ScopedDesktop>(std::move(edges));
    }

    void TearDown() override
    {
        EXPECT_EQ(EndShellChildren(daemons_, 10s), std::vector<pid_t>{}) << "programs still running were killed";
    }

    // The launcher as the user starts it: installation, account flag, user, company, (nothing),
    // password in brackets.
    static std::unique_ptr<TMenuAdapterTalvo> Launcher(const fs::path& programFile = os::executablePath())
    {
        auto logueo = std::make_unique<TLogueo>(programFile.string(), 0, "Quendal", logon::MakeLogOnServer,
                                                std::vector<std::string>{demo::DemoServices::Installation, "A", "ana",
                                                                         Andes, "", "(demo)"});
        auto adapter = std::make_unique<TMenuAdapterTalvo>(std::move(logueo));
        adapter->SetMenuTreeFactory([](const TModuleObject&) { return std::make_unique<TMenuTree>(); });
        return adapter;
    }

    static IMenuTree* LoadedMenu(TMenuAdapterTalvo& launcher, std::int32_t module)
    {
        launcher.LoadModuleMenu(module);
        TModuleList& modules = launcher.GetModules();
        const int index = modules.IndexOf(std::to_string(module));
        if (index < 0) return nullptr;
        TModuleObject& object = modules.Objects(static_cast<std::size_t>(index));
        return object.MenuLoaded ? object.MenuTree.get() : nullptr;
    }

    static const TMenuItemData* Item(IMenuTree& tree, std::string_view text)
    {
        for (std::size_t i = 0; i < tree.Count(); ++i)
            if (tree.Node(i).Text() == text) return tree.Node(i).Data();
        return nullptr;
    }

    // The expected file of the test folder, with {ROOT} standing for the installation's root.
    static std::string Expected(const std::string& name)
    {
        std::string text = ReadText(fs::path(KV_ROAD_EXPECTED) / name);
        const std::string root = installation_->Root().string();
        for (auto at = text.find("{ROOT}"); at != std::string::npos; at = text.find("{ROOT}", at + root.size()))
            text.replace(at, 6, root);
        return text;
    }

    // Runs a menu item as the main window does and answers kvmodule's report.
    static std::string RunAndReport(TMenuAdapterTalvo& launcher, const TMenuItemData& item, const std::string& report)
    {
        const fs::path file = installation_->Root() / report;
        ::setenv("KOVEX_MODULE_REPORT", file.c_str(), 1);
        launcher.RunProgram(item.ProgramFile, item.Parameters, 0, false, ProcessNumberOf(item.ProcessNumber));
        ::unsetenv("KOVEX_MODULE_REPORT");
        return WaitForText(file, ReportWait, [](const std::string& text) { return text.find("companies=") != std::string::npos; });
    }

    static RoadInstallation* installation_;
    static std::string setUpFailure_;
    std::vector<pid_t> daemons_;
    std::vector<Box> boxes_;
    std::unique_ptr<ScopedDesktop> desktop_;
};

RoadInstallation* LauncherRoad::installation_ = nullptr;
std::string LauncherRoad::setUpFailure_;

TEST_F(LauncherRoad, SignsOnListsTheModulesAndLoadsTheSalesMenu)
{
    auto launcher = Launcher();
    ASSERT_TRUE(launcher->LogOn()) << launcher->GetLogOnSession().LastMessage();
    EXPECT_EQ(launcher->GetLogOnSession().Status(), 0);
    EXPECT_FALSE(launcher->IsSignOnEnded());
    EXPECT_EQ(launcher->GetInstallationId(), "DEMO01/001");
    EXPECT_EQ(launcher->GetUser()->UserName(), "CENTRAL\\ana");
    EXPECT_EQ(launcher->GetCompany()->CompanyName(), Andes);
    EXPECT_EQ(launcher->GetCompany()->CompanyId(), "1");

    // Andes is a head office: the server leaves the consolidation module out of its list.
    std::vector<std::string> modules;
    TModuleList& list = launcher->GetModules();
    for (std::size_t i = 0; i < list.Count(); ++i)
        modules.push_back(list.Strings(i) + " " + list.Objects(i).Name);
    EXPECT_EQ(modules, (std::vector<std::string>{"10001 Contabilidad", "10002 Ventas", "10003 Inventario",
                                                 "10010 Sucursales", "50 Administración"}));

    // The hidden price adjustment gets no node; the folder carries its path, the items their rows.
    IMenuTree* tree = LoadedMenu(*launcher, Sales);
    ASSERT_NE(tree, nullptr);
    std::vector<NodeRow> nodes;
    for (std::size_t i = 0; i < tree->Count(); ++i) {
        const IMenuNode& node = tree->Node(i);
        const TMenuItemData* data = node.Data();
        ASSERT_NE(data, nullptr) << node.Text();
        EXPECT_EQ(data->ModuleNumber, Sales);
        nodes.push_back({node.Text(), node.Level(), data->ProgramFile, data->Parameters, data->ProcessNumber,
                         data->Folder, data->HelpContext, data->Description});
    }
    const std::vector<NodeRow> expected{
        {"Clientes", 0, "ventas.exe", "/clientes", "3010", "BIN", 2010, "Clientes"},
        {"Documentos", 0, "", "", "", "", 0, "\"Documentos\""},
        {"Facturas", 1, "ventas.exe", "/facturas", "3030", "BIN", 2030, "Facturas"},
        {"Notas de crédito", 1, "ventas.exe", "/notas", "3040", "BIN", 2040, "Notas de crédito"},
        {"Informe de ventas", 0, "ventas.exe", "/informe", "3050", "BIN", 2050, "Informe de ventas"},
    };
    EXPECT_EQ(nodes, expected);
    EXPECT_TRUE(boxes_.empty());
}

// Facturas takes the long command line (process up to 10000), Usuarios the short one; each
// program finds the launcher's live session.
TEST_F(LauncherRoad, MenuItemsRunAsModuleProgramsInTheLiveSession)
{
    auto launcher = Launcher();
    ASSERT_TRUE(launcher->LogOn()) << launcher->GetLogOnSession().LastMessage();
    IMenuTree* sales = LoadedMenu(*launcher, Sales);
    IMenuTree* administration = LoadedMenu(*launcher, Administration);
    ASSERT_TRUE(sales && administration);
    const TMenuItemData* invoices = Item(*sales, "Facturas");
    const TMenuItemData* users = Item(*administration, "Usuarios");
    ASSERT_TRUE(invoices && users);
    ASSERT_EQ(invoices->ProcessNumber, "3030");
    ASSERT_EQ(users->ProcessNumber, "10010");

    EXPECT_EQ(RunAndReport(*launcher, *invoices, "facturas.report"), Expected("Facturas.report"));
    EXPECT_EQ(RunAndReport(*launcher, *users, "usuarios.report"), Expected("Usuarios.report"));
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().caption << ": " << boxes_.front().text;
}

// The files list holds the launcher at a newer version than its file carries, and updates are
// automatic: the sign-on ends silently with status 10 and the update administrator is asked for
// the launcher, with the launcher's own parameters (the password left out).
TEST_F(LauncherRoad, ANewerLauncherOnTheServerStartsTheSelfUpdate)
{
    ASSERT_EQ(GetFileVersionText(installation_->OldLauncher().string()), OwnLauncherVersion);
    auto launcher = Launcher(installation_->OldLauncher());
    EXPECT_FALSE(launcher->LogOn());
    EXPECT_EQ(launcher->GetLogOnSession().Status(), 10);
    EXPECT_TRUE(launcher->IsSignOnEnded());
    EXPECT_EQ(launcher->GetLogOnSession().LastMessage(), "");
    EXPECT_TRUE(boxes_.empty());

    const std::string log = WaitForText(installation_->UpdateLog(), ReportWait,
                                        [](const std::string& text) { return text.find('\n') != std::string::npos; });
    ASSERT_FALSE(log.empty()) << "the update administrator logged no request";
    const std::string request = log.substr(0, log.find('\n'));
    const auto stamp = request.find('\t');   // the time of the request
    ASSERT_NE(stamp, std::string::npos) << request;
    EXPECT_EQ(request.substr(stamp + 1), "Programa\tEjecutableCliente\t" + installation_->OldLauncher().string() +
                                             "\t\"DEMO01/001\" \"A\" \"ana\" \"" + Andes + "\" ")
        << log;
}

// A module program of the same user and company started after the launcher signed off finds no
// session to join.
TEST_F(LauncherRoad, AfterSignOffAModuleProgramIsRefused)
{
    auto launcher = Launcher();
    ASSERT_TRUE(launcher->LogOn()) << launcher->GetLogOnSession().LastMessage();
    IMenuTree* sales = LoadedMenu(*launcher, Sales);
    ASSERT_NE(sales, nullptr);
    const TMenuItemData* invoices = Item(*sales, "Facturas");
    ASSERT_NE(invoices, nullptr);
    std::vector<std::string> arguments{"/usr/bin/env", "-C", installation_->ProgramFolder().string(),
                                       (installation_->ProgramFolder() / invoices->ProgramFile).string()};
    for (const std::string& argument :
         os::SplitParameters(launcher->BuildCommandLine(invoices->Parameters, 0, false, 3030)))
        arguments.push_back(argument);

    launcher->GetLogOnSession().LogOff();
    const fs::path report = installation_->Root() / "rechazado.report";
    demo::ChildProcess program(arguments, installation_->Root() / "rechazado",
                               {"KOVEX_MODULE_REPORT=" + report.string()});
    EXPECT_EQ(program.WaitExit(ReportWait), 1) << program.Errors();
    EXPECT_EQ(ReadText(report), Expected("Refused.report"));
}

} // namespace
} // namespace kv::launcher::road
