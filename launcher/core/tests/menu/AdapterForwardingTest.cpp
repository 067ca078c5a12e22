// What the adapter answers from the session and the server: the folders of the launcher's
// installation, the user and company views, help files, passwords, and signing off with it.

#include "launcher/core/tests/menu/MenuTestSupport.h"
#include "platform/postupdate/PostUpdate.h"
#include "runtime/registry/Registry.h"

namespace kv::launcher::menutest {
namespace {

using AdapterForwarding = MenuAdapterTest;

TEST_F(AdapterForwarding, FoldersComeFromTheLaunchersInstallation)
{
    // The system folder comes with a trailing slash, and the working folder is "Wrk/" below it.
    EXPECT_EQ(adapter->GetSystemDir(), systemDir.string() + "/");
    EXPECT_EQ(adapter->GetWorkingDir(), systemDir.string() + "/Wrk/");
    EXPECT_EQ(adapter->GetInstallationId(), "INST000001");
    EXPECT_EQ(adapter->GetServerName(), "SERVIDOR1");
    EXPECT_TRUE(adapter->IsTalvoPlatform());
    EXPECT_FALSE(adapter->IsSignOnEnded());
}

TEST_F(AdapterForwarding, ViewsAreMadeOnceAndAskTheServerEachTime)
{
    auto user = adapter->GetUser();
    // The user view is made once, so a second GetUser returns the same object.
    EXPECT_EQ(adapter->GetUser(), user);
    EXPECT_EQ(user->UserName(), "ANA");
    EXPECT_EQ(user->EncryptedPassword(), "0A1B");
    EXPECT_TRUE(user->PlatformAccount());

    auto company = adapter->GetCompany();
    EXPECT_EQ(company->CompanyName(), "Empresa 1");
    // The company view asks the server's current company on every call, so a view obtained earlier
    // still sees this replacement.
    server->company = std::make_shared<ScriptedCompany>();
    server->company->companyId = "7";
    EXPECT_EQ(company->CompanyId(), "7");
}

TEST_F(AdapterForwarding, HelpFilesAndPasswordsGoToTheServersObjects)
{
    // The request for the help file is recorded with its module number on the server's company.
    EXPECT_EQ(adapter->GetModuleHelpFile(10003), "modulo10003.chm");
    EXPECT_EQ(server->company->helpModules, (std::vector<std::int32_t>{10003}));

    EXPECT_TRUE(adapter->ChangePassword("vieja", "nueva"));
    EXPECT_EQ(server->user->passwords, (std::vector<std::string>{"vieja", "nueva"}));
    // The scripted user's second answer is a refusal, and the adapter returns it as false.
    EXPECT_FALSE(adapter->ChangePassword("vieja", "rechazada"));
}

TEST_F(AdapterForwarding, DestroyingTheAdapterSignsOff)
{
    server->company->modules = Variant(ModulesRecordset({{10001, "&Ventas"}}));
    server->company->menus[10001] = Variant(MenuRecordset({{1, "Ventas", 1, "", "", "", ""}}));
    // A menu is loaded first so that the session is in use before the adapter is destroyed.
    adapter->LoadModuleMenu(10001);
    adapter.reset();
    // Destroying the adapter signs off exactly once.
    EXPECT_EQ(server->logOffs, 1);
}

TEST_F(AdapterForwarding, WithoutASessionTheServersOperationsRaise)
{
    // LogOff through the session leaves the adapter without a server.
    adapter->GetLogOnSession().LogOff();
    EXPECT_THROW(adapter->GetServerName(), Exception);
    EXPECT_THROW(adapter->GetModuleHelpFile(10001), Exception);
    EXPECT_EQ(adapter->GetModules().Count(), 0u);   // the module list never raises
}

// The file task runs for the platform's key of the installation the server reports and the
// version given, once.
TEST_F(AdapterForwarding, ObsoleteFilesAreDeletedOncePerVersion)
{
    // The registry entry gives installation "INST000001" its system folder, where the file list is
    // read.
    RegistryKey::open(Hive::LocalMachine, "\\Software\\Kovex\\Talvo\\INST000001\\Client", RegistryKey::Mode::Create)
        ->writeString("SystemDir", systemDir.string());
    WriteSystemFile("FilesToDelete.ini", "[Files]\r\nviejo.dll\r\n[Folders]\r\n");
    WriteSystemFile("viejo.dll", "x");
    adapter->DeleteObsoleteFiles("2.5.0");
    EXPECT_FALSE(std::filesystem::exists(systemDir / "viejo.dll"));
    // The task is marked for the installation and the version given.
    EXPECT_TRUE(IsTaskMarked(1, "INST000001", "2.5.0", TaskFilesDeleted));

    WriteSystemFile("viejo.dll", "x");
    adapter->DeleteObsoleteFiles("2.5.0");
    // The second call, for a version already marked, deletes nothing, so the recreated file
    // survives.
    EXPECT_TRUE(std::filesystem::exists(systemDir / "viejo.dll"));
}

} // namespace
} // namespace kv::launcher::menutest
