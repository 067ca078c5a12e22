// The rules of kvlogond that need no session server: who may connect, the status texts, how a live
// session is found, what the logs show and how the settings are read.

#include "outside/logon/LiveSessions.h"
#include "outside/logon/LogOnSettings.h"
#include "outside/logon/LogOnStatus.h"
#include "outside/logon/LogText.h"
#include "outside/logon/PeerAccount.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/os/Os.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace kv::logond {
namespace {

// Only the daemon's own account is served; a peer the kernel says nothing about is refused.
TEST(PeerAccount, OnlyTheDaemonsOwnAccountMayConnect)
{
    struct Case { std::optional<uid_t> peer; uid_t own; bool allowed; };
    // Each case is a peer uid and the daemon's own uid. Matching uids are served. A different
    // user, a root peer, a root daemon facing a user and an unknown peer are all refused, so a
    // missing uid never counts as a match.
    for (const Case c : std::vector<Case>{{1000, 1000, true}, {1001, 1000, false}, {0, 1000, false},
                                          {1000, 0, false}, {std::nullopt, 1000, false}})
        EXPECT_EQ(PeerMayConnect(c.peer, c.own), c.allowed)
            << (c.peer ? std::to_string(*c.peer) : "?") << " vs " << c.own;
}

TEST(PeerAccount, KernelReportsThePeersUid)
{
    int pair[2];
    // Both ends of the pair belong to this process, so the kernel must report this test's own
    // effective uid for either end.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(PeerUid(pair[0]), ::geteuid());
    ::close(pair[0]);
    ::close(pair[1]);
    // An invalid descriptor gives no uid at all rather than a default such as 0, which
    // PeerMayConnect would then have to tell apart from root.
    EXPECT_EQ(PeerUid(-1), std::nullopt);
}

TEST(LogOnStatus, TextsOfTheStatuses)
{
    struct Case { std::int32_t code; const char* text; };
    // Besides 0, the codes 5, 12, 15 and -1 also give an empty text. A code without a message,
    // even a negative one, yields "" instead of an error.
    for (const Case c : std::vector<Case>{{0, ""},
                                          {1, "Servidor no disponible."},
                                          {2, "El servidor se encuentra ocupado."},
                                          {3, "Usuario o clave no válidos."},
                                          {4, "No hay una sesión abierta del usuario en la empresa."},
                                          {7, "Servidor inválido."},
                                          {8, "La conexión con el servidor está interrumpida."},
                                          {10, "Actualizar versión de plataforma cliente."},
                                          {12, ""},
                                          {14, "No posee acceso al proceso."},
                                          {5, ""},
                                          {15, ""},
                                          {-1, ""}})
        EXPECT_EQ(LogOnStatusText(c.code), c.text) << c.code;
}

// Builds a session keyed the way LiveSessions::Find looks it up: installation, account and
// company. The account is "CENTRAL\\" plus the user.
std::shared_ptr<const SignedSession> Session(std::string user, std::string company, std::int32_t id)
{
    auto session = std::make_shared<SignedSession>();
    session->installation = "DEMO01/001";
    // The account must be built before the next line moves `user` away, or it would be made from a
    // moved-from string.
    session->account = "CENTRAL\\" + user;
    session->user = std::move(user);
    session->companyName = std::move(company);
    session->companyId = id;
    return session;
}

// A program names its company by name or by the number it got on its command line.
TEST(LiveSessions, FoundByNameOrNumberIgnoringCase)
{
    LiveSessions sessions;
    const auto ana = Session("ana", "Distribuidora Pacífico S.A.", 2);
    sessions.Add(ana);
    struct Case { const char* installation; const char* user; const char* company; bool found; };
    // Installation, account and company match ignoring case and surrounding spaces. A company
    // given as digits matches companyId only when the digits are the whole text, so " 2 " matches
    // but "2x" does not. Another domain, user or installation misses.
    for (const Case c : std::vector<Case>{{"DEMO01/001", "CENTRAL\\ana", "Distribuidora Pacífico S.A.", true},
                                          {"demo01/001", " central\\ANA ", "DISTRIBUIDORA PACÍFICO S.A.", true},
                                          {"DEMO01/001", "CENTRAL\\ana", "2", true},
                                          {"DEMO01/001", "CENTRAL\\ana", " 2 ", true},
                                          {"DEMO01/001", "CENTRAL\\ana", "1", false},
                                          {"DEMO01/001", "CENTRAL\\ana", "2x", false},
                                          {"DEMO01/001", "SUR\\ana", "2", false},
                                          {"DEMO01/001", "CENTRAL\\luis", "2", false},
                                          {"DEMO01/002", "CENTRAL\\ana", "Distribuidora Pacífico S.A.", false}})
        EXPECT_EQ(sessions.Find(c.installation, c.user, c.company) == ana, c.found) << c.user << " " << c.company;
}

// A session that a newer sign-on replaced stays listed when the old one is removed.
TEST(LiveSessions, RemovingAReplacedSessionKeepsItsSuccessor)
{
    LiveSessions sessions;
    const auto first = Session("ana", "Comercial Andes Ltda.", 1);
    const auto second = Session("ana", "Comercial Andes Ltda.", 1);
    // Both sessions have the same installation, account and company, so the second replaces the
    // first as the one Find returns.
    sessions.Add(first);
    sessions.Add(second);
    // Removal goes by the session object, not by its keys. Removing the replaced first one leaves
    // the second findable, while removing the second empties the slot.
    sessions.Remove(first);
    EXPECT_EQ(sessions.Find("DEMO01/001", "CENTRAL\\ana", "1"), second);
    sessions.Remove(second);
    EXPECT_EQ(sessions.Find("DEMO01/001", "CENTRAL\\ana", "1"), nullptr);
}

TEST(LogText, ValuesStayOnOneLineAndDescriptorsAreMasked)
{
    // The length 6 keeps the embedded NUL in the string. CR, LF and NUL each become a space, so
    // "a\r\nb\0c" gives "a  b c".
    EXPECT_EQ(OneLine(std::string("a\r\nb\0c", 6)), "a  b c");
    // Laid out as a 10-character installation, a server name padded to 20, then two 20-character
    // tokens. The masked form trims the padding, joins the parts with spaces and keeps two
    // characters of each token, starring the other 18.
    const std::string descriptor = std::string("DEMO01/001") + std::string("DEMOSRV") + std::string(13, ' ') +
                                   "ABCDEFGHIJKLMNOPQRST" + "abcdefghijklmnopqrst";
    EXPECT_EQ(MaskedDescriptor(descriptor), "DEMO01/001 DEMOSRV AB****************** ab******************");
}

TEST(LogOnSettings, CommandLineWinsOverTheIniAndPathsFollowTheIni)
{
    kv::testing::TempFolder folder;
    const auto ini = folder.path() / "kvlogond.ini";
    // Relative paths in the ini are taken from the ini's folder. The pid file, not set here, goes
    // beside the Socket: /run/x/logon.sock gives /run/x/kvlogond.pid.
    std::ofstream(ini) << "[LogOn]\r\nSessionSocket=vostreld.sock\r\nPasswordKeyFile=claves/dic.pem\r\n"
                          "Socket=/run/x/logon.sock\r\nTerminal=CAJA1\r\n";
    const char* plain[] = {"kvlogond", "--config", ini.c_str()};
    LogOnSettings settings = LoadLogOnSettings(ParseCommandLine(3, plain));
    EXPECT_EQ(settings.sessionSocket, folder.path() / "vostreld.sock");
    EXPECT_EQ(settings.passwordKeyFile, folder.path() / "claves/dic.pem");
    EXPECT_EQ(settings.pidFile, "/run/x/kvlogond.pid");
    EXPECT_EQ(settings.terminal, "CAJA1");
    // Options given on the command line replace the ini's values. A pid file given there is used
    // as is.
    const char* overridden[] = {"kvlogond",  "--config",   ini.c_str(), "--session-socket",
                                "/s/v.sock", "--pid-file", "/p"};
    settings = LoadLogOnSettings(ParseCommandLine(7, overridden));
    EXPECT_EQ(settings.sessionSocket, "/s/v.sock");
    EXPECT_EQ(settings.pidFile, "/p");
}

// The sign-on dialog is the program beside this one unless the ini names another; its wait is
// five minutes unless set.
TEST(LogOnSettings, TheSignOnDialogAndItsWait)
{
    kv::testing::TempFolder folder;
    const auto ini = folder.path() / "kvlogond.ini";
    // std::ofstream truncates by default, so each rewrite of the ini replaces its whole content.
    std::ofstream(ini) << "[LogOn]\r\nSessionSocket=/s\r\n";
    const char* argv[] = {"kvlogond", "--config", ini.c_str()};
    LogOnSettings settings = LoadLogOnSettings(ParseCommandLine(3, argv));
    // With no PasswordDialog set, the dialog is kvlogon-dialog in the folder of the running
    // executable, and the wait defaults to 300 seconds.
    EXPECT_EQ(settings.passwordDialog, os::executablePath().parent_path() / "kvlogon-dialog");
    EXPECT_EQ(settings.passwordDialogWait, std::chrono::seconds(300));
    std::ofstream(ini) << "[LogOn]\r\nSessionSocket=/s\r\nPasswordDialog=bin/dialogo\r\nPasswordDialogWait=20\r\n";
    settings = LoadLogOnSettings(ParseCommandLine(3, argv));
    // A relative PasswordDialog resolves against the ini's folder like the other paths.
    EXPECT_EQ(settings.passwordDialog, folder.path() / "bin/dialogo");
    EXPECT_EQ(settings.passwordDialogWait, std::chrono::seconds(20));
}

TEST(LogOnSettings, BadSettingsAreNamed)
{
    kv::testing::TempFolder folder;
    const auto ini = folder.path() / "kvlogond.ini";
    std::ofstream(ini) << "[LogOn]\r\nMaxConnections=0\r\nSessionSocket=/s\r\n";
    // Gives the ELogOnSettings text of a failing load, or "sin error" when the load succeeds, so
    // an accepted bad setting shows up as a mismatch.
    const auto message = [](std::vector<const char*> argv) {
        try {
            LoadLogOnSettings(ParseCommandLine(static_cast<int>(argv.size()), argv.data()));
        } catch (const ELogOnSettings& e) {
            return std::string(e.what());
        }
        return std::string("sin error");
    };
    EXPECT_EQ(message({"kvlogond", "--socket"}), "Falta el valor de --socket");
    EXPECT_EQ(message({"kvlogond", "--puerto", "1"}), "Opción desconocida: --puerto");
    EXPECT_EQ(message({"kvlogond", "--config", "/no/existe.ini"}), "No existe el archivo de configuración /no/existe.ini");
    // The ini has a SessionSocket, so the only fault left is MaxConnections=0, one below the lower
    // bound.
    EXPECT_EQ(message({"kvlogond", "--config", ini.c_str()}), "[LogOn] MaxConnections fuera de 1..1024: 0");
    std::ofstream(ini) << "[LogOn]\r\n";
    EXPECT_EQ(message({"kvlogond", "--config", ini.c_str()}),
              "Falta [LogOn] SessionSocket: el socket del servidor de sesiones");
    // 0 and 3601 each lie one step outside 1..3600.
    for (const char* wait : {"0", "3601"}) {
        std::ofstream(ini) << "[LogOn]\r\nSessionSocket=/s\r\nPasswordDialogWait=" << wait << "\r\n";
        EXPECT_EQ(message({"kvlogond", "--config", ini.c_str()}),
                  std::string("[LogOn] PasswordDialogWait fuera de 1..3600: ") + wait);
    }
}

} // namespace
} // namespace kv::logond

namespace kv::logond {
namespace {

// The application server of the components: a value with a "/" is a socket path taken from the
// ini's folder, any other a host; the components by name ignoring case, their classes by class id.
TEST(LogOnSettings, TheComponentsApplicationServer)
{
    kv::testing::TempFolder folder;
    const auto ini = folder.path() / "kvlogond.ini";
    std::ofstream(ini) << "[LogOn]\r\nSessionSocket=/s\r\n";
    const char* argv[] = {"kvlogond", "--config", ini.c_str()};
    LogOnSettings settings = LoadLogOnSettings(ParseCommandLine(3, argv));
    // Defaults with no application server settings: an empty server, port 211, timeout 5000 and no
    // components.
    EXPECT_EQ(settings.appServer, "");
    EXPECT_EQ(settings.appServerPort, 211);
    EXPECT_EQ(settings.appServerTimeOut, 5000);
    EXPECT_TRUE(settings.components.empty());

    // The AppServer value contains "/" and so is a socket path from the ini's folder. In
    // [Components], the spaces around "=" and "," are trimmed and the line starting with ";" does
    // not make the load fail.
    std::ofstream(ini) << "[LogOn]\r\nSessionSocket=/s\r\nAppServer=run/admproc.sock\r\nAppServerPort=2110\r\n"
                          "AppServerTimeOut=800\r\n[Components]\r\n; the administration processes\r\n"
                          "adm_proc = {bde484fb-4354-4ffd-98fa-4a3387ea4a38} , KvAdmProc.Procesos\r\n";
    settings = LoadLogOnSettings(ParseCommandLine(3, argv));
    EXPECT_EQ(settings.appServer, (folder.path() / "run/admproc.sock").string());
    EXPECT_EQ(settings.appServerPort, 2110);
    EXPECT_EQ(settings.appServerTimeOut, 800);
    // The component name matches ignoring case, and the class id comes back in upper case whatever
    // case the ini used.
    EXPECT_EQ(settings.components.ServerGuidOf("ADM_PROC"), "{BDE484FB-4354-4FFD-98FA-4A3387EA4A38}");
    EXPECT_EQ(settings.components.ServerNameOf("{BDE484FB-4354-4FFD-98FA-4A3387EA4A38}"), "KvAdmProc.Procesos");
    EXPECT_EQ(settings.components.ServerGuidOf("VENTAS"), "");
    // An unknown class id, or text that is not a class id, gives an empty name rather than an
    // error.
    EXPECT_EQ(settings.components.ServerNameOf("{00000000-0000-0000-0000-000000000001}"), "");
    EXPECT_EQ(settings.components.ServerNameOf("no es un guid"), "");

    // Without a "/" the value is a host name and is kept exactly as written.
    std::ofstream(ini) << "[LogOn]\r\nSessionSocket=/s\r\nAppServer=srvapp01\r\n";
    EXPECT_EQ(LoadLogOnSettings(ParseCommandLine(3, argv)).appServer, "srvapp01");
}

TEST(LogOnSettings, BadApplicationServerSettingsAreNamed)
{
    kv::testing::TempFolder folder;
    const auto ini = folder.path() / "kvlogond.ini";
    const char* argv[] = {"kvlogond", "--config", ini.c_str()};
    struct Case { const char* lines; const char* message; };
    // Port 0 is below 1..65535 and 600001 is one past 600000. A component needs a braced class id
    // followed by a non-empty ProgId, so the missing ProgId, the unbraced id and the empty text
    // after the comma are all refused.
    for (const Case c : {
             Case{"AppServerPort=0\r\n", "[LogOn] AppServerPort fuera de 1..65535: 0"},
             Case{"AppServerTimeOut=600001\r\n", "[LogOn] AppServerTimeOut fuera de 1..600000: 600001"},
             Case{"[Components]\r\nADM_PROC={BDE484FB-4354-4FFD-98FA-4A3387EA4A38}\r\n",
                  "[Components] ADM_PROC: se espera NOMBRE={CLSID},ProgId"},
             Case{"[Components]\r\nADM_PROC=BDE484FB,KvAdmProc.Procesos\r\n",
                  "[Components] ADM_PROC: se espera NOMBRE={CLSID},ProgId"},
             Case{"[Components]\r\nADM_PROC={BDE484FB-4354-4FFD-98FA-4A3387EA4A38},\r\n",
                  "[Components] ADM_PROC: se espera NOMBRE={CLSID},ProgId"}}) {
        // Each case adds its lines after a minimal valid [LogOn] section, so the case's own line
        // is the only fault.
        std::ofstream(ini) << "[LogOn]\r\nSessionSocket=/s\r\n" << c.lines;
        try {
            LoadLogOnSettings(ParseCommandLine(3, argv));
            // Reached only when the load did not throw.
            ADD_FAILURE() << "accepted: " << c.lines;
        } catch (const ELogOnSettings& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace kv::logond
