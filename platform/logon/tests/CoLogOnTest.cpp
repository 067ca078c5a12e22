// Reaching this account's log-on server over its Unix socket, and the whole chain the launcher
// uses: ILogOn over the wrapper over the connection.

#include "platform/logon/CoLogOn.h"
#include "platform/logon/LogOnMethods.h"
#include "platform/logon/MakeLogOnServer.h"
#include "platform/logon/tests/ScriptedDispatch.h"
#include "platform/socket/tests/BlockServer.h"
#include "runtime/com/ComClassRegistry.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::logon {
namespace {

using testing::scripted;
using testing::ScriptedDispatch;

class CoLogOnServer : public ::testing::Test {
protected:
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    std::filesystem::path folder = root.path() / "logon";
    std::filesystem::path socket = folder / "logon.sock";
    testfs::ScopedEnv named{"KOVEX_LOGON_SOCKET", socket.string()};
    std::shared_ptr<ScriptedDispatch> logOn = scripted("TalvoCli.LogOn");
    std::shared_ptr<ScriptedDispatch> user = scripted("User");

    void SetUp() override
    {
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
        const Guid clsid = Guid::parse(kLogOnClassId);
        ComClass info{clsid, std::string(kLogOnProgId), "Log-on server", std::nullopt, "Neutral", true, {}};
        ComClassRegistry::writeRegistration(info, "/opt/kvlogond");
        logOn->answer(method::GetLogOnStatus, Variant(3))
            .answer(method::LogOff, Variant())
            .answer(method::GetUser, Variant::dispatch(user))
            .on(method::LogOn, [](const DispatchArgs& args) {
                args.setOut(9, Variant("Bienvenida, " + args.get<std::string>(2)));
                return Variant(true);
            });
        user->answer(user_method::UserName, Variant("KOVEX\\ana"));
    }

    std::unique_ptr<kv::testing::BlockServer> serve()
    {
        return std::make_unique<kv::testing::BlockServer>(
            socket.string(), kv::testing::BlockServer::Script{},
            [this](const Guid& clsid) -> std::shared_ptr<IDispatchObj> {
                return clsid == Guid::parse(kLogOnClassId) ? logOn : nullptr;
            });
    }
};

TEST_F(CoLogOnServer, AnswersTheServersObjectAndClosesWithIt)
{
    const auto server = serve();
    {
        const auto object = CoLogOn();
        Variant status;
        ASSERT_EQ(object->Invoke(method::GetLogOnStatus, DISPATCH_METHOD, {}, &status, nullptr), S_OK);
        EXPECT_EQ(status, Variant(3));
        EXPECT_FALSE(server->waitConnectionsEnded(1, std::chrono::milliseconds(100)));
    }
    EXPECT_TRUE(server->waitConnectionsEnded(1));
}

// The launcher's chain: sign on with the message back through the socket, reach the user object
// the server hands out, and sign off once when letting go.
TEST_F(CoLogOnServer, TheLaunchersLogOnServerSignsOnAndOffThroughTheSocket)
{
    const auto server = serve();
    {
        const auto session = MakeLogOnServer();
        std::string message;
        EXPECT_TRUE(session->LogOn("INST", false, "ana", "clave", "01", "Ventas", 0, 0, 0, message));
        EXPECT_EQ(message, "Bienvenida, ana");
        EXPECT_EQ(session->GetLogOnStatus(), 3);
        EXPECT_EQ(session->GetUser()->UserName(), "KOVEX\\ana");
    }
    EXPECT_TRUE(server->waitConnectionsEnded(1));
    EXPECT_EQ(logOn->count(method::LogOff), 1);
    EXPECT_EQ(logOn->ids().front(), method::LogOn);
}

// No server at the socket, or a socket whose folder others may enter: a clear error naming the
// socket, and nothing is sent.
TEST_F(CoLogOnServer, AnAbsentOrUntrustedServerIsAClearError)
{
    const std::string expected = "No se pudo conectar con el servidor de logueo en " + socket.string() + " (";
    try {
        CoLogOn();
        ADD_FAILURE() << "nothing raised";
    } catch (const ELogOnServerUnavailable& e) {
        EXPECT_EQ(e.Message().rfind(expected, 0), 0u) << e.Message();
    }
    EXPECT_THROW(MakeLogOnServer(), ELogOnServerUnavailable);

    const auto server = serve();
    ::chmod(folder.c_str(), 0755);
    try {
        CoLogOn();
        ADD_FAILURE() << "nothing raised";
    } catch (const ELogOnServerUnavailable& e) {
        EXPECT_EQ(e.Message(), expected + "la carpeta no es privada de esta cuenta)");
    }
    EXPECT_FALSE(server->waitConnectionsEnded(1, std::chrono::milliseconds(200)));
    EXPECT_TRUE(logOn->calls().empty());
}

// A link in the folder's place (planted in /tmp by another account, and turned to its own folder
// once the check is done) or a folder another account owns is never connected to, even while it
// leads to a private folder of this account where a server answers.
TEST_F(CoLogOnServer, AFolderReachedThroughALinkOrOwnedByAnotherAccountIsRefused)
{
    const auto server = serve();
    const std::filesystem::path planted = root.path() / "kovex-logon-enlace";
    std::filesystem::create_symlink(folder, planted);
    struct Case { std::filesystem::path socket; bool otherOwner; };
    for (const Case& c : {Case{planted / "logon.sock", false}, Case{socket, true}}) {
        if (c.otherOwner && ::geteuid() != 0) continue;   // only root gives a folder away
        if (c.otherOwner) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        }
        try {
            CoLogOn(c.socket);
            ADD_FAILURE() << "connected through " << c.socket;
        } catch (const ELogOnServerUnavailable& e) {
            EXPECT_EQ(e.Message(), "No se pudo conectar con el servidor de logueo en " + c.socket.string() +
                                       " (la carpeta no es privada de esta cuenta)");
        }
    }
    EXPECT_FALSE(server->waitConnectionsEnded(1, std::chrono::milliseconds(200)));
    EXPECT_TRUE(logOn->calls().empty());
}

} // namespace
} // namespace kv::logon
