// The demo's sign-on through the real server host daemon: a throw-away demo installation with a
// network user named as this process's account, served by kvsysinfod and vostreld. The program
// kovex-demo-remote walks it over the Unix socket and over TCP; a network user is proved by the
// Unix socket's peer credentials only.

#include "demo/remote/DemoServices.h"
#include "demo/walk/DemoWalk.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/os/Os.h"

#include <gtest/gtest.h>

#include <regex>

namespace kv::demo {
namespace {

using namespace std::chrono_literals;

class RemoteSignOn : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root_ = new kv::testing::TempFolder();
        DemoServicesSetup setup;
        setup.root = root_->path();
        setup.sources = KV_DEMO_SOURCES;
        setup.sysinfoProgram = KV_SYSINFOD;
        setup.hostProgram = KV_VOSTRELD;
        setup.serverLibrary = KV_VOSTREL_LIBRARY;
        setup.networkUser = os::loginName();
        services_ = new DemoServices(setup);
    }
    static void TearDownTestSuite()
    {
        delete services_;
        delete root_;
    }

    struct Run {
        int exit;
        std::string output, errors;
    };

    // kovex-demo-remote with `arguments`, bounded in time.
    static Run Walk(std::vector<std::string> arguments, const std::vector<std::string>& environment = {})
    {
        arguments.insert(arguments.begin(), KV_DEMO_REMOTE);
        ChildProcess program(arguments, root_->path() / ("walk-" + std::to_string(++runs_)), environment);
        const auto exit = program.WaitExit(60s);
        return Run{exit.value_or(-1), program.Output(), program.Errors()};
    }

    static std::vector<std::string> Over(const DaemonAddress& daemon)
    {
        if (!daemon.socketPath.empty()) return {"--socket", daemon.socketPath};
        return {"--port", std::to_string(daemon.port)};
    }

    static kv::testing::TempFolder* root_;
    static DemoServices* services_;
    static int runs_;
};

kv::testing::TempFolder* RemoteSignOn::root_ = nullptr;
DemoServices* RemoteSignOn::services_ = nullptr;
int RemoteSignOn::runs_ = 0;

// A user with a password signs on over either transport: the walk prints each step's line, the
// descriptors masked (two characters of each session descriptor shown), and ends with 0.
TEST_F(RemoteSignOn, PasswordWalkPassesOverBothTransports)
{
    for (const DaemonAddress& daemon : {services_->UnixSocket(), services_->Tcp()}) {
        const Run run = Walk(Over(daemon));
        const std::string where = daemon.socketPath.empty() ? "tcp" : "unix";
        ASSERT_EQ(run.exit, 0) << where << "\n" << run.output << run.errors;
        for (const char* line : {
                 "  Conexión con el servidor: correcto\n",
                 "  Inicio de sesión: ana en Distribuidora Pacífico S.A.: correcto (descriptor DEMO01/001 DEMOSRV ",
                 "  Permiso para el proceso 2020 (programa sin registrar): no\n",
                 "  Menú del módulo 10001: 8 entradas (Movimientos, Asientos contables, Libro diario, ...)\n",
                 "  Cierre de sesión: correcto\n"})
            EXPECT_NE(run.output.find(line), std::string::npos) << where << ": " << line << "\n" << run.output;
        EXPECT_TRUE(std::regex_search(run.output, std::regex("descriptor DEMO01/001 DEMOSRV .{2}\\*{18} .{2}\\*{18},")))
            << run.output;
    }
}

// A wrong password stops the walk at the sign-on with its reason and exit 1; nothing after it runs.
TEST_F(RemoteSignOn, WrongPasswordEndsTheWalk)
{
    const Run run = Walk(Over(services_->UnixSocket()), {"KOVEX_DEMO_PASSWORD=otra"});
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.errors.find("kovex-demo-remote: Inicio de sesión: ana en Distribuidora Pacífico S.A.: "
                              "usuario o clave no válidos"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.output.find("Menú del módulo"), std::string::npos) << run.output;
}

// The network user named as this process's account signs on with no password over the Unix
// socket, whose peer credentials prove the account; over TCP no identity is proved and the same
// sign-on is refused.
TEST_F(RemoteSignOn, NetworkUserIsProvedByTheUnixSocketOnly)
{
    const std::string signOn = "Inicio de sesión de red: " + os::loginName() + " en Distribuidora Pacífico S.A.: ";

    std::vector<std::string> arguments = Over(services_->UnixSocket());
    arguments.push_back("--network");
    const Run overUnix = Walk(arguments);
    EXPECT_EQ(overUnix.exit, 0) << overUnix.output << overUnix.errors;
    EXPECT_NE(overUnix.output.find("  " + signOn + "correcto (descriptor DEMO01/001 DEMOSRV "), std::string::npos)
        << overUnix.output;
    EXPECT_NE(overUnix.output.find("  Menú del módulo 10001: 8 entradas"), std::string::npos) << overUnix.output;

    arguments = Over(services_->Tcp());
    arguments.push_back("--network");
    const Run overTcp = Walk(arguments);
    EXPECT_EQ(overTcp.exit, 1) << overTcp.output;
    EXPECT_NE(overTcp.errors.find("kovex-demo-remote: " + signOn + "usuario o clave no válidos"), std::string::npos)
        << overTcp.errors;
}

// The proved account must be the user's own: another network user of the dictionary is refused
// over the same Unix socket. A session signed off is gone: its descriptor no longer answers.
TEST_F(RemoteSignOn, NetworkSignOnMatchesTheCallersOwnAccount)
{
    RemoteSession session(services_->UnixSocket());
    const auto login = [&](const std::string& user) {
        return session.Login(DemoServices::Installation, std::string("CENTRAL\\") + user, "", "TERMINAL-1", DemoCompany);
    };
    EXPECT_FALSE(login("jmunoz").ok);

    const SignOnAnswer own = login(os::loginName());
    ASSERT_TRUE(own.ok);
    EXPECT_EQ(session.GetMenuItems(own.descriptor, 10001).size(), 8u);
    session.LogOut(own.descriptor);
    EXPECT_THROW(session.CanI(own.descriptor, DemoProcess), CallFailure);
}

} // namespace
} // namespace kv::demo
