// Attacks on the sign-on of the real server host daemon, made over TCP as a peer on the network
// would make them, on a throw-away demo installation served by kvsysinfod and vostreld: the
// password bytes the dictionary keeps sent back as a password, a password field of thousands of
// cipher blocks, and password guessing. Every password of the demo is "demo".

#include "demo/remote/DemoServices.h"
#include "demo/walk/DemoWalk.h"
#include "platform/app/TKvApplication.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/ini/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace kv::demo {
namespace {

constexpr const char* Installation = DemoServices::Installation;

std::string Enciphered(const std::string& text)
{
    return EncryptText(text, KV_DEMO_DICTIONARY_KEY);
}

// The CPU seconds a process has used (user and system), from /proc.
double CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));   // after the program's name
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;                    // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class SignOnAttack : public ::testing::Test {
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
        setup.amendDictionary = [](Connection& dictionary) {
            Command stored(dictionary, "Select Clave From Usuario Where NombreUsuario = 'ADMIN'");
            adminClave_ = VarToStr(stored.Execute()->Value(0));
        };
        services_ = new DemoServices(setup);
        // Windows long enough that a slow machine cannot see one end inside a test.
        IniFile(std::filesystem::path(TKvApplication::GetCommonDataFolder("")) / "Services.Ini")
            .writeString("Vostrel", "SignOnBackOff", "60");
    }
    static void TearDownTestSuite()
    {
        delete services_;
        delete root_;
    }

    static kv::testing::TempFolder* root_;
    static DemoServices* services_;
    static std::string adminClave_;
};

kv::testing::TempFolder* SignOnAttack::root_ = nullptr;
DemoServices* SignOnAttack::services_ = nullptr;
std::string SignOnAttack::adminClave_;

// Whoever reads the dictionary's Clave bytes cannot sign on with them: they are refused as a wrong
// password. The password itself, enciphered afresh, still signs on.
TEST_F(SignOnAttack, TheDictionarysPasswordBytesDoNotSignOn)
{
    ASSERT_FALSE(adminClave_.empty());
    RemoteSession session(services_->Tcp());
    EXPECT_FALSE(session.Login(Installation, "ADMIN", adminClave_, "TERMINAL-1", "").ok);
    EXPECT_TRUE(session.Login(Installation, "ADMIN", Enciphered("demo"), "TERMINAL-1", "").ok);
}

// One valid block repeated 3,000 times (each a private-key operation) is refused at once: the
// daemon spends well under a second of CPU more on it than on a text of the same size that needs no
// deciphering (a megabyte costs the sanitized daemon some CPU to receive). A real sign-on goes on
// working.
TEST_F(SignOnAttack, AThousandsOfBlocksPasswordIsRefusedAtOnce)
{
    const std::string block = Enciphered("demo");
    std::string flood = block;
    for (int i = 1; i < 3000; ++i) flood += "." + block;
    const std::string user = std::string(DemoDomain) + "\\ana";
    RemoteSession session(services_->Tcp());
    const auto cpuOf = [&](const std::function<void()>& call) {
        const double before = CpuSeconds(services_->Host().Pid());
        call();
        return CpuSeconds(services_->Host().Pid()) - before;
    };

    // The first sign-on loads the installation: it is no part of what is measured.
    EXPECT_TRUE(session.Login(Installation, user, Enciphered("demo"), "TERMINAL-1", DemoCompany).ok);
    const double sameSize = cpuOf([&] {
        EXPECT_THROW(session.Login(Installation, user, std::string(flood.size(), 'A'), "TERMINAL-2", DemoCompany),
                     CallFailure);
    });
    const double blocks = cpuOf([&] { EXPECT_FALSE(session.Login(Installation, user, flood, "TERMINAL-2", DemoCompany).ok); });
    EXPECT_LT(blocks - sameSize, 0.5) << blocks << " s against " << sameSize << " s";
    EXPECT_TRUE(session.Login(Installation, user, Enciphered("demo"), "TERMINAL-3", DemoCompany).ok);
}

// After five wrong passwords for one name, its sign-ons are refused unchecked, the right password
// too, while other users sign on. A name that is no user is held back alike: its sixth attempt is
// a quiet refusal instead of "no such user".
TEST_F(SignOnAttack, GuessingIsHeldBack)
{
    RemoteSession session(services_->Tcp());
    const std::string luis = std::string(DemoDomain) + "\\luis";
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(session.Login(Installation, luis, Enciphered("clave" + std::to_string(i)), "T-1", "").ok);
    EXPECT_FALSE(session.Login(Installation, luis, Enciphered("demo"), "T-1", "").ok);
    EXPECT_TRUE(session.Login(Installation, std::string(DemoDomain) + "\\ana", Enciphered("demo"), "T-1", DemoCompany).ok);

    const std::string nobody = std::string(DemoDomain) + "\\nadie";
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(session.Login(Installation, nobody, Enciphered("demo"), "T-1", DemoCompany), CallFailure) << i;
    EXPECT_FALSE(session.Login(Installation, nobody, Enciphered("demo"), "T-1", DemoCompany).ok);
}

} // namespace
} // namespace kv::demo
