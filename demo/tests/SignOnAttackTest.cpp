// Attacks on the sign-on of the real server host daemon, made over TCP as a peer on the network
// would make them, on a throw-away demo installation served by kvsysinfod and vostreld: the
// password bytes the dictionary keeps sent back as a password, a password field of thousands of
// cipher blocks, and password guessing. Every password of the demo is "demo".

#include "demo/remote/DemoServices.h"
#include "demo/walk/DemoWalk.h"
#include "platform/app/TKvApplication.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/Os.h"
#include "runtime/os/testing/ActingAccount.h"
#include "runtime/os/testing/CpuSeconds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <unistd.h>

namespace kv::demo {
namespace {

constexpr const char* Installation = DemoServices::Installation;

std::string Enciphered(const std::string& text)
{
    return EncryptText(text, KV_DEMO_DICTIONARY_KEY);
}

// How many times the text occurs in the files under the folder (the daemons' logs among them).
int OccurrencesUnder(const std::filesystem::path& folder, const std::string& text)
{
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.file_size() > 16 * 1024 * 1024) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (auto at = content.find(text); at != std::string::npos; at = content.find(text, at + 1)) ++count;
    }
    return count;
}

// A sign-on that may be answered "no such user": false then.
bool SignedOn(RemoteSession& session, const std::string& user, const std::string& password, const std::string& terminal)
{
    try {
        return session.Login(DemoServices::Installation, user, password, terminal, DemoCompany).ok;
    } catch (const CallFailure&) {
        return false;
    }
}

// A session over TCP on a connection another local account (`uid`) makes: the failures of a test's
// attacks count against an account of the test's own, so none holds back another test's sign-ons.
std::unique_ptr<RemoteSession> AttackerSession(const DaemonAddress& daemon, uid_t uid)
{
    os::testing::ThreadActsAs attacker(uid, uid);
    return std::make_unique<RemoteSession>(daemon);
}

class SignOnAttack : public ::testing::Test {
protected:
    // The attacks are made as other local accounts, which only root may play.
    void SetUp() override
    {
        if (::geteuid() != 0) GTEST_SKIP() << "playing other local accounts needs root";
    }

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
    const auto attacker = AttackerSession(services_->Tcp(), 60001);
    EXPECT_FALSE(attacker->Login(Installation, "ADMIN", adminClave_, "TERMINAL-1", "").ok);
    RemoteSession session(services_->Tcp());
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
    const auto attacker = AttackerSession(services_->Tcp(), 60002);
    const auto cpuOf = [&](const std::function<void()>& call) {
        return os::testing::CpuSecondsDuring(services_->Host().Pid(), call);
    };

    // The first sign-on loads the installation: it is no part of what is measured.
    EXPECT_TRUE(session.Login(Installation, user, Enciphered("demo"), "TERMINAL-1", DemoCompany).ok);
    const double sameSize = cpuOf([&] {
        EXPECT_THROW(attacker->Login(Installation, user, std::string(flood.size(), 'A'), "TERMINAL-2", DemoCompany),
                     CallFailure);
    });
    const double blocks = cpuOf([&] { EXPECT_FALSE(attacker->Login(Installation, user, flood, "TERMINAL-2", DemoCompany).ok); });
    EXPECT_LT(blocks - sameSize, 0.5) << blocks << " s against " << sameSize << " s";
    EXPECT_TRUE(session.Login(Installation, user, Enciphered("demo"), "TERMINAL-3", DemoCompany).ok);
}

// After five wrong passwords from one source (another local account over TCP), its sign-ons are
// refused unchecked, the right password too and any other name's, while the user signs on from
// its own source. A name that is no user counts alike: a source's sixth attempt at it is a quiet
// refusal instead of "no such user".
TEST_F(SignOnAttack, GuessingIsHeldBack)
{
    const auto guesser = AttackerSession(services_->Tcp(), 60003);
    const std::string luis = std::string(DemoDomain) + "\\luis";
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(guesser->Login(Installation, luis, Enciphered("clave" + std::to_string(i)), "T-1", "").ok);
    EXPECT_FALSE(guesser->Login(Installation, luis, Enciphered("demo"), "T-1", "").ok);
    EXPECT_FALSE(guesser->Login(Installation, std::string(DemoDomain) + "\\ana", Enciphered("demo"), "T-1", "").ok);
    RemoteSession own(services_->Tcp());
    EXPECT_TRUE(own.Login(Installation, luis, Enciphered("demo"), "T-1", "").ok);

    const auto namer = AttackerSession(services_->Tcp(), 60004);
    const std::string nobody = std::string(DemoDomain) + "\\nadie";
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(namer->Login(Installation, nobody, Enciphered("demo"), "T-1", DemoCompany), CallFailure) << i;
    EXPECT_FALSE(namer->Login(Installation, nobody, Enciphered("demo"), "T-1", DemoCompany).ok);
}

// Guessing over TCP never locks the user out: right after the start marta signs on over the Unix
// socket (her account), while another account over TCP sends a wrong password before each of her
// sign-ons, well past the free failures. Each of hers is checked and accepted; the guesser's own
// right password is refused unchecked inside the window it opened. That window's opening (source,
// length, the name last tried) is in the daemon's log at the default Log.Ini's level, once.
TEST_F(SignOnAttack, GuessingOverTcpNeverLocksTheUserOut)
{
    const std::string marta = "SUCURSALES\\marta";
    RemoteSession own(services_->UnixSocket());
    const auto guesser = AttackerSession(services_->Tcp(), 60005);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(guesser->Login(Installation, marta, Enciphered("clave" + std::to_string(i)), "T-G", "").ok) << i;
        const SignOnAnswer answer = own.Login(Installation, marta, Enciphered("demo"), "T-M" + std::to_string(i), "");
        EXPECT_TRUE(answer.ok) << i;
        if (answer.ok) own.LogOut(answer.descriptor);
    }
    EXPECT_FALSE(guesser->Login(Installation, marta, Enciphered("demo"), "T-G", "").ok);
    EXPECT_EQ(OccurrencesUnder(root_->path(), "Demasiados inicios de sesión fallidos desde cuenta 60005: se rechazan "
                                              "sin verificar durante 60 s; el último fallo fue para SUCURSALES\\marta"),
              1);
}

// A name padded with a blank is no user: its failures hold back their source only, and the network
// user named as this process's account, proven by the Unix socket's peer credentials, still signs on.
TEST_F(SignOnAttack, APaddedNetworkUserNameLocksNobodyOut)
{
    const std::string account = std::string(DemoDomain) + "\\" + os::loginName();
    const auto guesser = AttackerSession(services_->Tcp(), 60006);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(SignedOn(*guesser, " " + account, Enciphered("x"), "T-P")) << i;
    RemoteSession own(services_->UnixSocket());
    EXPECT_TRUE(SignedOn(own, account, "", "T-N"));
}

// Other rows' stored cipher texts, each of the password "demo" under the dictionary key, sign no
// one on and change no one's password: another user's Clave, a company's ClaveBD. The attacker is
// an account of its own; each refusal is followed by the user's own sign-on.
TEST_F(SignOnAttack, OtherRowsStoredPasswordsNeitherSignOnNorChangeAPassword)
{
    Connection dictionary(DatabaseType::SQLITE,
                          "Data Source=" + (root_->path() / "Dictionary/DEMO01-001.sqlite").string() + ";Mode=Read");
    dictionary.Open();
    const auto stored = [&](const std::string& statement) {
        Command read(dictionary, statement);
        return VarToStr(read.Execute()->Value(0));
    };
    const std::string ana = std::string(DemoDomain) + "\\ana";
    const std::string anasClave = stored("Select Clave From Usuario Where NombreUsuario = 'ana'");
    const std::string luisClave = stored("Select Clave From Usuario Where NombreUsuario = 'luis'");
    const std::string martasClave = stored("Select Clave From Usuario Where NombreUsuario = 'marta'");
    const std::string companyClave = stored("Select ClaveBD From Empresa Where IdEmpresa = 2");
    dictionary.Close();

    RemoteSession session(services_->Tcp());
    const auto attacker = AttackerSession(services_->Tcp(), 60007);
    struct SignOnCase { const char* what; std::string user, password; };
    int terminal = 0;
    for (const SignOnCase& c : std::vector<SignOnCase>{{"ADMIN with ana's Clave", "ADMIN", anasClave},
                                                       {"ana with luis's Clave", ana, luisClave},
                                                       {"ADMIN with a company's ClaveBD", "ADMIN", companyClave},
                                                       {"ana with marta's Clave", ana, martasClave}}) {
        const std::string name = "T-S" + std::to_string(++terminal);
        EXPECT_FALSE(attacker->Login(Installation, c.user, c.password, name, "").ok) << c.what;
        EXPECT_TRUE(session.Login(Installation, c.user, Enciphered("demo"), name, "").ok) << c.what;
    }

    const SignOnAnswer signedOn = session.Login(Installation, ana, Enciphered("demo"), "T-C", DemoCompany);
    ASSERT_TRUE(signedOn.ok);
    for (const std::string& old : {luisClave, companyClave, martasClave})
        EXPECT_THROW(attacker->ChangePassword(signedOn.descriptor, old, Enciphered("robada")), CallFailure);
    EXPECT_TRUE(session.Login(Installation, ana, Enciphered("demo"), "T-C2", DemoCompany).ok);
    EXPECT_FALSE(session.Login(Installation, ana, Enciphered("robada"), "T-C3", DemoCompany).ok);
}

} // namespace
} // namespace kv::demo
