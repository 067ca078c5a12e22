// kvlogond as a process over a throw-away demo installation served by kvsysinfod and vostreld,
// reached as the launcher and the module programs reach it: CoLogOn on its socket and ILogOn by
// the method numbers. The demo user ana (password "demo") signs on to Distribuidora Pacífico.

#include "outside/logon/tests/KvlogondFixture.h"
#include "outside/logon/TLogOnServer.h"
#include "demo/remote/RemoteSession.h"
#include "platform/db/HexText.h"
#include "platform/socket/tests/RawExchange.h"
#include "runtime/data/Recordset.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace kv::logond {
namespace {

class Kvlogond : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installation_ = new Installation(); }
    static void TearDownTestSuite() { delete installation_; }

    void SetUp() override { daemon_ = std::make_unique<Daemon>(installation_->Root(), installation_->SessionSocket()); }

    static bool SignOn(logon::ILogOn& server, const std::string& password, const std::string& company,
                       std::string& message)
    {
        return server.LogOn(kInstallation, false, "ana", password, company, "Prueba", 0, 0, 0, message);
    }

    // The values of `field` in the rows of a recordset in a variant, as text.
    static std::vector<std::string> Column(const Variant& rows, std::string_view field)
    {
        std::vector<std::string> values;
        RecordsetRef records = VarToRecordsetRef(rows);
        if (!records || records->RecordCount() == 0) return values;
        for (records->MoveFirst(); !records->Eof(); records->MoveNext())
            values.push_back(VarToStr(records->Value(field)));
        return values;
    }

    static Installation* installation_;
    std::unique_ptr<Daemon> daemon_;
};

Installation* Kvlogond::installation_ = nullptr;

TEST_F(Kvlogond, SignsOnReadsTheSessionAndSignsOff)
{
    auto server = daemon_->Connect();
    std::string message = "sin cambiar";
    ASSERT_TRUE(SignOn(*server, "demo", kPacifico, message)) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(server->GetLogOnStatus(), 0);
    EXPECT_EQ(server->GetLogOnStatusText(), "");
    EXPECT_EQ(server->GetInstallationId(), kInstallation);
    EXPECT_EQ(server->GetServerName(), "DEMOSRV");
    EXPECT_EQ(server->GetProgramFolder(), (installation_->Root() / "Kovex/DEMO01-001/Sistema/BIN/").string());
    EXPECT_EQ(server->GetProgramVersion("/opt/kovex/bin/CONTAB.EXE"), "1.0.0.0");
    EXPECT_EQ(server->GetProgramVersion("noexiste.exe"), "");
    EXPECT_EQ(server->GetPlatformVersion(), "1.0.0");

    auto user = server->GetUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->UserName(), "CENTRAL\\ana");
    EXPECT_EQ(user->CommandLineUser(), "ana");
    EXPECT_TRUE(user->PlatformAccount());
    const std::string encrypted = user->EncryptedPassword();
    EXPECT_TRUE(std::regex_match(encrypted, std::regex("([0-9A-F]{2})+"))) << encrypted;
    EXPECT_EQ(encrypted.find("64656D6F"), std::string::npos) << "the clear password shows";   // "demo"
    const Variant companies = user->UserCompanies();
    ASSERT_TRUE(companies.isArray());
    EXPECT_EQ(VarArrayHighBound(companies, 1) - VarArrayLowBound(companies, 1) + 1, 2);

    auto company = server->GetCompany();
    ASSERT_TRUE(company);
    EXPECT_EQ(company->CompanyName(), kPacifico);
    EXPECT_EQ(company->CompanyId(), "2");
    EXPECT_EQ(company->ClientDescriptor().substr(0, 10), kInstallation + std::string());
    Variant result;
    const Variant modules = company->ModulesRecordset(0, result);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(Column(modules, "NumeroModulo"), std::vector<std::string>{"10001"});
    EXPECT_EQ(Column(modules, "DescripcionMenu"), std::vector<std::string>{"&Contabilidad"});
    const Variant menu = company->MenuItems(0, 10001, result);
    EXPECT_TRUE(result.isEmpty());
    const std::vector<std::string> captions = Column(menu, "DescripcionMenu");
    ASSERT_EQ(captions.size(), 8u);
    EXPECT_EQ(captions[0], "Movimientos");
    for (const char* field : {"NumeroAcceso", "Nivel", "NombreExe", "ParametroExe", "DirectorioExe", "ArchivoAyuda"})
        EXPECT_EQ(Column(menu, field).size(), 8u) << field;
    EXPECT_EQ(company->HelpFileName(0, 10001), "contab.hlp");
    EXPECT_FALSE(server->GetSession()->CountryCode().empty());

    // A renewed connection carries on with the same session.
    server->Reconnect();
    const Variant renewed = server->GetCompany()->ModulesRecordset(0, result);
    EXPECT_EQ(Column(renewed, "NumeroModulo"), std::vector<std::string>{"10001"});
    EXPECT_TRUE(result.isEmpty());

    server->LogOff();
    EXPECT_EQ(server->GetCompany(), nullptr);
    EXPECT_EQ(server->GetUser(), nullptr);
}

TEST_F(Kvlogond, WrongPasswordGivesItsStatus)
{
    auto server = daemon_->Connect();
    std::string message;
    EXPECT_FALSE(SignOn(*server, "otra", kPacifico, message));
    EXPECT_EQ(server->GetLogOnStatus(), 3);
    EXPECT_EQ(server->GetLogOnStatusText(), "Usuario o clave no válidos.");
    EXPECT_EQ(message, "Usuario o clave no válidos.");
    EXPECT_EQ(server->GetCompany(), nullptr);
    EXPECT_EQ(server->GetErrorInfo()->DetailFor(1, message), "Usuario o clave no válidos.");
}

TEST_F(Kvlogond, ChangeCompanySignsOnToTheNewCompany)
{
    auto server = daemon_->Connect();
    std::string message;
    ASSERT_TRUE(SignOn(*server, "demo", kPacifico, message)) << message;
    const std::string before = server->GetCompany()->ClientDescriptor();
    EXPECT_FALSE(server->ChangeCompany(4, message));
    EXPECT_EQ(message, "La empresa 4 no está entre las del usuario.");
    EXPECT_EQ(server->GetCompany()->ClientDescriptor(), before);

    ASSERT_TRUE(server->ChangeCompany(1, message)) << message;
    auto company = server->GetCompany();
    EXPECT_EQ(company->CompanyName(), "Comercial Andes Ltda.");
    EXPECT_EQ(company->CompanyId(), "1");
    EXPECT_NE(company->ClientDescriptor(), before);
    Variant result;
    company->ModulesRecordset(0, result);
    EXPECT_TRUE(result.isEmpty());
    server->LogOff();
}

TEST_F(Kvlogond, ChangePasswordTakesTheOldOne)
{
    auto server = daemon_->Connect();
    std::string message;
    ASSERT_TRUE(SignOn(*server, "demo", kPacifico, message)) << message;
    EXPECT_FALSE(server->GetUser()->ChangePassword("otra", "nueva"));
    ASSERT_TRUE(server->GetUser()->ChangePassword("demo", "nueva"));
    auto again = daemon_->Connect();
    EXPECT_FALSE(SignOn(*again, "demo", kPacifico, message));
    EXPECT_TRUE(SignOn(*again, "nueva", kPacifico, message)) << message;
    EXPECT_TRUE(server->GetUser()->ChangePassword("nueva", "demo"));   // the installation is shared
    again->LogOff();
    server->LogOff();
}

// After a password change the session signs on again with a text of its own, never the bytes the
// dictionary stores (which vostreld refuses): changing company works, the sibling programs' argument
// 5 signs on where it is used, and so on after changing back.
TEST_F(Kvlogond, APasswordChangeKeepsTheNextSignOnsWorking)
{
    auto server = daemon_->Connect();
    std::string message;
    ASSERT_TRUE(SignOn(*server, "demo", kPacifico, message)) << message;
    ASSERT_TRUE(server->GetUser()->ChangePassword("demo", "nueva"));
    EXPECT_TRUE(server->ChangeCompany(1, message)) << "after the change: " << message;

    const std::string argument5 = HexToText(server->GetUser()->EncryptedPassword());
    demo::RemoteSession sibling(demo::DaemonAddress{installation_->SessionSocket()});
    const demo::SignOnAnswer answer =
        sibling.Login(kInstallation, server->GetUser()->UserName(), argument5, "Prueba", kPacifico);
    EXPECT_TRUE(answer.ok) << "the sibling programs' password is refused";
    if (answer.ok) sibling.LogOut(answer.descriptor);

    ASSERT_TRUE(server->GetUser()->ChangePassword("nueva", "demo"));
    EXPECT_TRUE(server->ChangeCompany(2, message)) << "after changing back: " << message;
    server->LogOff();
}

// A module program of the same account gives no password: it joins the session its user holds at
// its company, named by name or number, and leaves it open when it signs off.
TEST_F(Kvlogond, NoPasswordJoinsTheLiveSessionOrIsRefused)
{
    auto program = daemon_->Connect();
    std::string message;
    EXPECT_FALSE(SignOn(*program, kNoPassword, "2", message));
    EXPECT_EQ(program->GetLogOnStatus(), 4);
    EXPECT_EQ(message, "No hay una sesión abierta del usuario en la empresa.");

    auto launcher = daemon_->Connect();
    ASSERT_TRUE(SignOn(*launcher, "demo", kPacifico, message)) << message;
    for (const char* company : {"2", "distribuidora pacífico s.a."}) {
        ASSERT_TRUE(SignOn(*program, kNoPassword, company, message)) << message;
        EXPECT_EQ(program->GetCompany()->ClientDescriptor(), launcher->GetCompany()->ClientDescriptor());
        Variant result;
        EXPECT_EQ(Column(program->GetCompany()->MenuItems(0, 10001, result), "DescripcionMenu").size(), 8u);
        EXPECT_FALSE(program->ChangeCompany(1, message));
        program->LogOff();
    }
    Variant result;
    launcher->GetCompany()->ModulesRecordset(0, result);
    EXPECT_TRUE(result.isEmpty()) << "the joined program's sign-off ended the launcher's session";

    launcher->LogOff();
    EXPECT_FALSE(SignOn(*program, kNoPassword, "2", message));
    EXPECT_EQ(program->GetLogOnStatus(), 4);
}

// A program started without naming its user or company (the launcher's new window) joins the one
// session this account holds in the installation; with none, or with two to choose from, it is told
// there is no session to join.
TEST_F(Kvlogond, AProgramNamingNoUserJoinsTheOneLiveSession)
{
    const auto joinUnnamed = [](logon::ILogOn& program, std::string& message) {
        return program.LogOn(kInstallation, false, "", kNoPassword, "", "Nueva ventana", 0, 0, 0, message);
    };
    auto program = daemon_->Connect();
    std::string message;
    EXPECT_FALSE(joinUnnamed(*program, message));
    EXPECT_EQ(message, "No hay una sesión abierta del usuario en la empresa.");

    auto launcher = daemon_->Connect();
    ASSERT_TRUE(SignOn(*launcher, "demo", kPacifico, message)) << message;
    ASSERT_TRUE(joinUnnamed(*program, message)) << message;
    EXPECT_EQ(program->GetCompany()->ClientDescriptor(), launcher->GetCompany()->ClientDescriptor());
    program->LogOff();

    auto other = daemon_->Connect();
    ASSERT_TRUE(SignOn(*other, "demo", "Comercial Andes Ltda.", message)) << message;
    EXPECT_FALSE(joinUnnamed(*program, message));
    EXPECT_EQ(program->GetLogOnStatus(), 4);
    other->LogOff();
    launcher->LogOff();
}

// A launcher that goes away without signing off takes its session with it.
TEST_F(Kvlogond, AProgramThatGoesAwayEndsItsSession)
{
    std::string message;
    {
        auto launcher = daemon_->Connect();
        ASSERT_TRUE(SignOn(*launcher, "demo", kPacifico, message)) << message;
    }
    auto program = daemon_->Connect();
    bool joined = true;
    for (int attempt = 0; attempt < 300 && joined; ++attempt) {   // the daemon sees the end a moment later
        joined = SignOn(*program, kNoPassword, kPacifico, message);
        if (joined) std::this_thread::sleep_for(100ms);
    }
    EXPECT_FALSE(joined);
    EXPECT_EQ(program->GetLogOnStatus(), 4);
}

TEST_F(Kvlogond, SessionServerMissingGivesServerNotAvailable)
{
    Daemon orphan(installation_->Root(), (installation_->Root() / "nadie.sock").string(), "huerfano");
    auto server = orphan.Connect();
    std::string message;
    EXPECT_FALSE(SignOn(*server, "demo", kPacifico, message));
    EXPECT_EQ(server->GetLogOnStatus(), 1);
    EXPECT_EQ(server->GetLogOnStatusText(), "Servidor no disponible.");
}

// The socket's folder is the account's own, the pid file names the process, and a stop takes both
// socket and pid file away.
TEST_F(Kvlogond, ListensInAPrivateFolderAndCleansUpOnStop)
{
    struct stat folder {};
    ASSERT_EQ(::stat(daemon_->Socket().parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    std::ifstream pid(daemon_->PidFile());
    pid_t written = 0;
    pid >> written;
    EXPECT_EQ(written, daemon_->Process().Pid());
    EXPECT_EQ(daemon_->Process().Stop(), 0);
    EXPECT_FALSE(fs::exists(daemon_->Socket()));
    EXPECT_FALSE(fs::exists(daemon_->PidFile()));
}

// A reply nobody asked for is a damaged block, whatever its action: it is answered "Invalid data
// packet" alone (no log-on server is made for it, the request behind it is never read) and the
// connection ends; the daemon serves the next caller.
TEST_F(Kvlogond, AnUnaskedReplyIsADamagedBlockAndEndsItsConnection)
{
    const std::vector<std::uint8_t> create = kv::testing::BlockBytes(CallSig | asCreateObject, {Variant(LogOnProgId)});
    struct Case { const char* what; std::int32_t signature; std::vector<Variant> values; };
    for (const Case& c : std::vector<Case>{{"a creation", ResultSig | asCreateObject, {Variant(LogOnProgId)}},
                                           {"a server list", ResultSig | asGetAppServers, {}}}) {
        std::vector<std::uint8_t> bytes = kv::testing::BlockBytes(c.signature, c.values);
        bytes.insert(bytes.end(), create.begin(), create.end());
        const kv::testing::RawAnswer answer =
            kv::testing::ExchangeRaw(kv::testing::ConnectUnix(daemon_->Socket().string()), bytes);
        ASSERT_EQ(answer.blocks.size(), 1u) << c.what;
        EXPECT_EQ(kv::testing::ErrorText(answer.blocks[0]), "Invalid data packet") << c.what;
        EXPECT_TRUE(answer.hungUp) << c.what;
    }
    auto server = daemon_->Connect();
    std::string message;
    EXPECT_TRUE(SignOn(*server, "demo", kPacifico, message)) << message;
}

} // namespace
} // namespace kv::logond
