// A password once stored stays refused by the session server after ana changes hers and the server
// starts again on the dictionary as the change left it: the old Clave (same clear password) is
// found in the file kept beside the installation's key, which no restart forgets.

#include "outside/logon/tests/KvlogondFixture.h"
#include "demo/remote/RemoteSession.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"

#include <gtest/gtest.h>

namespace kv::logond {
namespace {

const char* const kAna = "CENTRAL\\ana";

std::string Enciphered(std::string_view clear)
{
    return EncryptText(clear, fs::path(KV_DEMO_SOURCES) / "sysinfo/keys/dictionary-public.pem");
}

// The services on `root`, ana's Clave set to `anasClave` when given (the dictionary as a change left it).
std::unique_ptr<demo::DemoServices> Serve(const fs::path& root, const std::string& anasClave = "")
{
    demo::DemoServicesSetup setup;
    setup.root = root;
    setup.sources = KV_DEMO_SOURCES;
    setup.sysinfoProgram = KV_SYSINFOD;
    setup.hostProgram = KV_VOSTRELD;
    setup.serverLibrary = KV_VOSTREL_LIBRARY;
    setup.signOnFailures = 100;
    if (!anasClave.empty())
        setup.amendDictionary = [anasClave](Connection& dictionary) {
            const Variant parameters[] = {Variant(anasClave)};
            dictionary.Execute("Update Usuario Set Clave = ? Where NombreUsuario = 'ana'", parameters);
        };
    return std::make_unique<demo::DemoServices>(setup);
}

std::string AnasClave(const fs::path& root)
{
    Connection dictionary(DatabaseType::SQLITE, "Data Source=" + (root / "Dictionary/DEMO01-001.sqlite").string());
    dictionary.Open();
    Command read(dictionary, "Select Clave From Usuario Where NombreUsuario = 'ana'");
    const std::string clave = VarToStr(read.Execute()->Value(0));
    dictionary.Close();
    return clave;
}

bool SignsOn(const demo::DemoServices& services, const std::string& password)
{
    demo::RemoteSession session(services.UnixSocket());
    const demo::SignOnAnswer answer = session.Login(kInstallation, kAna, password, "Prueba", kPacifico);
    if (answer.ok) session.LogOut(answer.descriptor);
    return answer.ok;
}

TEST(StoredPasswordRestart, AReplacedClaveStaysRefusedAfterTheServerStartsAgain)
{
    kv::testing::TempFolder root;
    std::string old, changed;
    {
        auto services = Serve(root.path());
        old = AnasClave(root.path());
        EXPECT_FALSE(SignsOn(*services, old));
        demo::RemoteSession session(services->UnixSocket());
        const demo::SignOnAnswer ana = session.Login(kInstallation, kAna, Enciphered("demo"), "Prueba", kPacifico);
        ASSERT_TRUE(ana.ok);
        session.ChangePassword(ana.descriptor, Enciphered("demo"), Enciphered("demo"));
        changed = AnasClave(root.path());
        ASSERT_NE(changed, old);
        EXPECT_FALSE(SignsOn(*services, old)) << "after the change";
    }
    auto restarted = Serve(root.path(), changed);
    EXPECT_FALSE(SignsOn(*restarted, old)) << "after a restart";
    EXPECT_FALSE(SignsOn(*restarted, changed));
    EXPECT_TRUE(SignsOn(*restarted, Enciphered("demo")));
}

} // namespace
} // namespace kv::logond
