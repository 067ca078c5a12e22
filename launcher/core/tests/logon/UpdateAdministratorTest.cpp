// The update administrator program and the installation's automatic-update setting.

#include "LogueoFixture.h"

#include "launcher/core/UpdateAdministrator.h"
#include "runtime/core/Exceptions.h"

namespace kv::launcher::testing {
namespace {

using UpdateAdministrator = LogueoTest;

TEST_F(UpdateAdministrator, StartsTheProgramOfTheFolderWithKindFileAndArguments)
{
    // The administrator's file is the folder exactly as given (here with its trailing slash) plus
    // "TalvoUpdateAdministrator.exe".
    ExecuteUpdateAdministrator("EjecutableCliente", "/opt/kovex/comun/", "/opt/kovex/quendal", R"( "a" "b")");
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].file, "/opt/kovex/comun/TalvoUpdateAdministrator.exe");
    // The kind, a space, the quoted file, a space, then the arguments as given. Since the
    // arguments start with a space, two spaces end up before "a".
    EXPECT_EQ(shellCalls[0].parameters, R"(EjecutableCliente "/opt/kovex/quendal"  "a" "b")");
    EXPECT_EQ(shellCalls[0].folder, "/opt/kovex/comun/");
    EXPECT_EQ(shellCalls[0].verb, "open");
    // The administrator starts with show mode 1, where module programs use 5.
    EXPECT_EQ(shellCalls[0].showMode, 1);
}

TEST_F(UpdateAdministrator, UserWithoutDesktopIsRefusedAndTheRefusalLogged)
{
    // Without an interactive user, the call raises before reaching the shell. The log keeps an
    // #EXCEP line with the command line it would have used.
    interactive = false;
    try {
        ExecuteUpdateAdministrator("EjecutableCliente", "/opt/kovex/comun", "/opt/kovex/quendal", "");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No hay usuario interactivo.");
    }
    EXPECT_TRUE(shellCalls.empty());
    EXPECT_TRUE(logHas("#EXCEP | ExecuteUpdateAdministrator: EjecutableCliente \"/opt/kovex/quendal\" "));
    EXPECT_TRUE(logHas("No hay usuario interactivo."));
}

TEST_F(UpdateAdministrator, AutomaticUpdateIsTheClientsSettingAndOnWhenAbsent)
{
    struct Case { std::string setting; bool on; };
    // An empty setting counts as on. "True" is on; "False" and "0" are off.
    for (const auto& c : std::vector<Case>{{"", true}, {"True", true}, {"False", false}, {"0", false}}) {
        setAutoUpdate(c.setting);
        EXPECT_EQ(IsAutoUpdateOn(InstallationKey), c.on) << c.setting;
    }
}

TEST_F(UpdateAdministrator, UnknownInstallationRaisesTheServicesError)
{
    // A system-information answer with the "SysInfoException=" prefix comes back as an Exception.
    sysInfo.set("client 999999/999 0", "SysInfoException=Instalación desconocida");
    EXPECT_THROW(IsAutoUpdateOn("999999/999"), Exception);
}

} // namespace
} // namespace kv::launcher::testing
