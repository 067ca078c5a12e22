// The launcher's sign-on through kvlogond while another local account (nobody) guesses the same
// user's password at vostreld over TCP, on an installation started afresh with vostreld's own
// number of free failures: every sign-on of the launcher's goes through, the guesser's are held
// back.

#include "outside/logon/tests/KvlogondFixture.h"
#include "demo/remote/RemoteSession.h"
#include "platform/app/TKvApplication.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/testing/ActingAccount.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kv::logond {
namespace {

TEST(KvlogondGuessing, AnotherAccountGuessingNeverKeepsTheLauncherOut)
{
    if (::geteuid() != 0) GTEST_SKIP() << "playing another local account needs root";
    Installation installation("", 0);
    // Windows longer than the test: a slow machine cannot see one end inside it.
    IniFile(std::filesystem::path(TKvApplication::GetCommonDataFolder("")) / "Services.Ini")
        .writeString("Vostrel", "SignOnBackOff", "60");
    Daemon daemon(installation.Root(), installation.SessionSocket());
    const auto enciphered = [](const std::string& text) {
        return EncryptText(text, std::string(KV_DEMO_SOURCES) + "/sysinfo/keys/dictionary-public.pem");
    };
    std::unique_ptr<demo::RemoteSession> guesser;
    {
        os::testing::ThreadActsAs nobody;
        guesser = std::make_unique<demo::RemoteSession>(installation.SessionTcp());
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(guesser->Login(kInstallation, "CENTRAL\\ana", enciphered("clave" + std::to_string(i)), "T-G", "").ok) << i;
        auto server = daemon.Connect();
        std::string message;
        EXPECT_TRUE(server->LogOn(kInstallation, false, "ana", "demo", kPacifico, "Prueba", 0, 0, 0, message))
            << i << ": " << message;
        server->LogOff();
    }
    EXPECT_FALSE(guesser->Login(kInstallation, "CENTRAL\\ana", enciphered("demo"), "T-G", "").ok)
        << "the guesser's own right password is held back";
}

} // namespace
} // namespace kv::logond
