// Signing users on and off through the session object, over the real data object and the
// dictionary readers' fixture: users "kovex\ana" (password "clave-ana"), the network user
// "kovex\o'brien", "kovex\bea" (no password) and the general administrator "admin" ("raíz");
// companies Norte (a SQLite company database whose status the test writes) and Sur (a database that
// cannot be reached).

#include "server/objects/tests/SessionTestSupport.h"

#include "runtime/com/IDispatchObj.h"
#include "runtime/data/Recordset.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/tests/TestSupport.h"
#include "server/dbstatus/DatabaseStatusWriter.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/ObjectSettings.h"
#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TTalvoData.h"
#include "server/system/TTD_System.h"

#include <algorithm>
#include <functional>

namespace kv::objects::testing {
namespace {

// What the data object was asked, for the cases whose effect lies inside it.
struct DataCalls {
    std::vector<recSessionProperties> signOns;   // the record each InitLogin received
    std::vector<std::string> removals;           // the installation each RemoveSession named
};

class RecordingTalvoData final : public TTalvoData {
public:
    explicit RecordingTalvoData(std::shared_ptr<DataCalls> calls) : calls_(std::move(calls)) {}
    using TTalvoData::InitLogin;
    void InitLogin(recSessionProperties& ASession, Variant& Value) override
    {
        calls_->signOns.push_back(ASession);
        TTalvoData::InitLogin(ASession, Value);
    }
    void RemoveSession(const std::string& hlNumber, const std::string& userDescriptor,
                       const std::string& companyDescriptor, Variant& Value) override
    {
        calls_->removals.push_back(hlNumber);
        TTalvoData::RemoveSession(hlNumber, userDescriptor, companyDescriptor, Value);
    }

private:
    std::shared_ptr<DataCalls> calls_;
};

struct SignOnOutcome {
    bool ok = false;
    std::string descriptor;
    bool totalAccess = false;
    Variant value;
};

// A caller whose account the transport proved: the original creator of the object.
CallerInfo AccountCaller(const std::string& account)
{
    CallerInfo caller = SessionTest::LocalProgram();
    caller.identities[OriginalCreator] = account;
    return caller;
}

class SignOn : public SessionTest {
protected:
    void Load(Connection& database) override
    {
        {
            os::testing::ScopedEnv fixture{"KV_TEST_DATA", std::string(KV_SYSTEM_TEST_DATA) + "/../dictionary"};
            DictionaryTest::Load(database);
        }
        // This computer's server and SRV1's (the computer the objects' host stands for) serve the
        // domain; Norte's database is the test's, Sur's cannot be reached.
        database.Execute("INSERT INTO Server (IdServer, NombreServer, DireccionIP, DBMS, ComponentesMTS) VALUES "
                         "(10, 'PC-01', 'PC-01', 'N', 'S'), (11, 'SRV1', 'SRV1', 'N', 'S')");
        database.Execute("INSERT INTO ServerDominio (IdServer, IdDominioCuenta) VALUES (10, 1), (11, 1)");
        database.Execute("INSERT INTO Permiso (IdUsuario, IdEmpresa, IdRol) VALUES (4, 1, 1)");   // bea: total access
        const Variant norte[] = {Variant(CompanyDatabase().string())};
        database.Execute("UPDATE Empresa SET TipoBD = 'SQLITE', NombreBD = ? WHERE IdEmpresa = 1", norte);
        const Variant sur[] = {Variant((root() / "no-existe" / "sur.sqlite").string())};
        database.Execute("UPDATE Empresa SET TipoBD = 'SQLITE', NombreBD = ? WHERE IdEmpresa = 2", sur);
    }

    void SetUp() override
    {
        SessionTest::SetUp();
        if (IsSkipped()) return;
        AddServer("SRV1", [calls = calls_] { return std::make_unique<RecordingTalvoData>(calls); });
        company_ = std::make_unique<Connection>(DatabaseType::SQLITE, "Data Source=" + CompanyDatabase().string());
        company_->Open();
        dbstatus::WriteDatabaseStatus(*company_, 'Z');
    }

    std::filesystem::path CompanyDatabase() const { return root() / "norte.sqlite"; }

    SignOnOutcome Login(const std::string& user, const std::string& password, const std::string& company,
                        const std::string& terminal = "CAJA-1", const CallerInfo& caller = LocalProgram(),
                        const std::string& installation = "")
    {
        SignOnOutcome outcome;
        Variant ok, descriptor, total, talvo, custom;
        auto handle = Session("SRV1");
        Call<ITalvoSession>(
            *handle,
            [&](ITalvoSession& s) {
                s.Login(installation.empty() ? key_ : installation, user, password, terminal, company, ok, descriptor,
                        total, talvo, custom, outcome.value);
            },
            caller);
        outcome.ok = ok.toBool();
        outcome.descriptor = VarToStr(descriptor);
        outcome.totalAccess = !total.isEmpty() && total.toBool();
        return outcome;
    }

    // The descriptor of a session that signed on as expected.
    std::string SignedOn(const std::string& user, const std::string& password, const std::string& company,
                         const std::string& terminal, const CallerInfo& caller = LocalProgram())
    {
        const SignOnOutcome outcome = Login(user, password, company, terminal, caller);
        EXPECT_TRUE(outcome.ok) << user << ": " << NativeMessage(outcome.value);
        return outcome.descriptor;
    }

    bool IsLive(const std::string& descriptor)
    {
        std::string name;
        Variant value;
        auto handle = Session("SRV1");
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetUserName(descriptor, name, value); });
        return value.isEmpty();
    }

    std::int32_t LiveSessions()
    {
        std::int32_t count = 0;
        server("SRV1").host->createHandle(ProgId_TalvoData)->call([&](ServerObject& object) {
            auto& data = dynamic_cast<TTalvoData&>(object);
            data.InitializeTalvoData();
            count = static_cast<std::int32_t>(data.GetSystem(key_).TD_Sessions().Count());
        });
        return count;
    }

    Variant KillSession(const std::string& caller, const std::string& target)
    {
        Variant value;
        auto handle = Session("SRV1");
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.KillSession(caller, target, value); });
        return value;
    }

    std::shared_ptr<DataCalls> calls_ = std::make_shared<DataCalls>();
    std::unique_ptr<Connection> company_;
};

// The session text a new session is known by: the installation part the caller sent, this server,
// then the two descriptors of the data object.
TEST_P(SignOn, APasswordUserSignsOnAndGetsItsDescriptor)
{
    const SignOnOutcome outcome = Login("kovex\\ana", Enciphered("clave-ana"), "Norte");
    ASSERT_TRUE(outcome.ok) << NativeMessage(outcome.value);
    EXPECT_TRUE(outcome.value.isEmpty());
    ASSERT_EQ(outcome.descriptor.size(), PlainDescriptorLength);
    EXPECT_EQ(outcome.descriptor.substr(0, 30), DescriptorPart(key_, 10) + DescriptorPart("SRV1", 20));
    EXPECT_FALSE(outcome.totalAccess);   // Norte gives ana the partial role
    EXPECT_EQ(LiveSessions(), 1);

    std::string name;
    Variant value;
    auto handle = Session("SRV1");
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetUserName(outcome.descriptor, name, value); });
    EXPECT_EQ(name, "ana");

    const std::string log = LogText();
    EXPECT_NE(log.find("TTalvoSession.Login aHLNumber : " + key_), std::string::npos);
    EXPECT_NE(log.find("TTalvoSession.Login Cargo ISessionProperties"), std::string::npos);
    EXPECT_NE(log.find("TTalvoSession.Login - Creacion ClientDescriptor: " + outcome.descriptor.substr(0, 30)),
              std::string::npos);
    // Neither the session descriptors nor anything of the password reach the log.
    EXPECT_EQ(log.find(outcome.descriptor.substr(30, 20)), std::string::npos);
    EXPECT_EQ(log.find(outcome.descriptor.substr(50, 20)), std::string::npos);
    EXPECT_EQ(log.find("clave-ana"), std::string::npos);
}

// A wrong password is no error: aOK stays False, nothing is registered and nothing handed back.
TEST_P(SignOn, OnlyTheRightPasswordSignsOn)
{
    struct Case { const char* user; std::string password; const char* company; bool ok; };
    for (const Case& c : std::vector<Case>{
             {"kovex\\ana", Enciphered("clave-ana"), "", true},
             {"kovex\\ana", Enciphered("clave-Ana"), "Norte", false},
             {"kovex\\ana", "", "Norte", false},
             {"admin", Enciphered("raíz"), "", true},          // a general administrator: no domain
             {"admin", Enciphered("raiz"), "", false},
             {"kovex\\bea", "", "", true},                       // no password kept, none given
             {"kovex\\bea", Enciphered("algo"), "", false},
         }) {
        const std::int32_t before = LiveSessions();
        const SignOnOutcome outcome = Login(c.user, c.password, c.company);
        EXPECT_EQ(outcome.ok, c.ok) << c.user << ": " << NativeMessage(outcome.value);
        EXPECT_TRUE(outcome.value.isEmpty()) << c.user << ": " << NativeMessage(outcome.value);
        EXPECT_EQ(outcome.descriptor.empty(), !c.ok) << c.user;
        EXPECT_EQ(LiveSessions(), before + (c.ok ? 1 : 0)) << c.user;
    }
}

// A network user is the account the transport proved for the object's original creator, whatever
// its domain and whatever password is sent; only a to z change case.
TEST_P(SignOn, ANetworkUserIsTheCallersAccount)
{
    struct Case { const char* note; CallerInfo caller; bool ok; };
    CallerInfo onlyDirect = LocalProgram();
    onlyDirect.identities[DirectCaller] = "KOVEX\\o'brien";
    for (const Case& c : std::vector<Case>{
             {"other domain, other case", AccountCaller("OTRO\\O'BRIEN"), true},
             {"no domain", AccountCaller("o'brien"), true},
             {"two backslashes", AccountCaller("A\\B\\o'brien"), true},
             {"another account", AccountCaller("KOVEX\\ana"), false},
             {"longer name", AccountCaller("KOVEX\\o'brien2"), false},
             {"no proven identity", AccountCaller(""), false},
             {"only the direct caller", onlyDirect, false},
         }) {
        const SignOnOutcome outcome = Login("kovex\\o'brien", "cualquiera", "", "CAJA-9", c.caller);
        EXPECT_EQ(outcome.ok, c.ok) << c.note << ": " << NativeMessage(outcome.value);
        EXPECT_TRUE(outcome.value.isEmpty()) << c.note << ": " << NativeMessage(outcome.value);
    }
}

// The domain is the text before the first backslash, the user the text after it, trimmed.
TEST_P(SignOn, TheUserNameSplitsAtTheFirstBackslash)
{
    struct Case { const char* given; const char* domain; const char* user; };
    for (const Case& c : std::vector<Case>{
             {"admin", "", "admin"},
             {"kovex\\ana", "kovex", "ana"},
             {" kovex\\ ana ", " kovex", "ana"},
             {"kovex\\ana\\b", "kovex", "ana\\b"},
         }) {
        calls_->signOns.clear();
        Login(c.given, "", "");
        ASSERT_EQ(calls_->signOns.size(), 1u) << c.given;
        EXPECT_EQ(calls_->signOns[0].Domain, c.domain) << c.given;
        EXPECT_EQ(calls_->signOns[0].UserName, c.user) << c.given;
    }
}

// The company database must answer and be found sound; what the installer found does not stop the
// sign-on, and without a company nothing is checked.
TEST_P(SignOn, TheCompanyDatabaseVerdictDecidesTheSignOn)
{
    struct Case { const char* company; char letter; std::int32_t code; };
    for (const Case& c : std::vector<Case>{
             {"Norte", 'Z', 0},
             {"Norte", 'I', 0},
             {"Norte", 'P', 1977},
             {"Norte", 'K', 1978},
             {"Norte", 'z', 1979},
             {"Norte", '-', 1980},   // no status function at all
             {"Sur", 'Z', 1282},
             {"", 'K', 0},
         }) {
        clock_.advance(LoadObjectSettings().companyStatusKept);   // a sound verdict is no longer kept
        dbstatus::WriteDatabaseStatus(*company_, c.letter == '-' ? 'Z' : c.letter);
        if (c.letter == '-') dbstatus::DropStatusFunction(*company_, "fn_DataProvider");
        const std::int32_t before = LiveSessions();
        const SignOnOutcome outcome = Login("kovex\\ana", Enciphered("clave-ana"), c.company);
        const std::string label = std::string(c.company) + "/" + c.letter;
        EXPECT_EQ(Code(outcome.value), c.code) << label << ": " << NativeMessage(outcome.value);
        EXPECT_EQ(outcome.ok, c.code == 0) << label;
        if (c.code == 0) continue;
        EXPECT_EQ(Method(outcome.value), "CheckAvailableDB") << label;
        EXPECT_TRUE(outcome.descriptor.empty()) << label;
        EXPECT_EQ(LiveSessions(), before) << label;
    }
}

// A company database that is not there cannot be connected to, and signing on does not make it (an
// empty file would read as a database the maintenance tool never examined).
TEST_P(SignOn, AMissingCompanyDatabaseIsNotMade)
{
    company_.reset();
    std::filesystem::remove(CompanyDatabase());
    const SignOnOutcome outcome = Login("kovex\\ana", Enciphered("clave-ana"), "Norte");
    EXPECT_EQ(Code(outcome.value), 1282) << NativeMessage(outcome.value);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(std::filesystem::exists(CompanyDatabase()));
}

// Every sign-on to a company asks the same: a sound verdict is kept for the seconds the settings
// give, so a verdict that turns bad meanwhile is seen only after them; a refusal is never kept.
TEST_P(SignOn, ASoundCompanyDatabaseIsNotCheckedAgainForAFewSeconds)
{
    IniFile(ObjectSettingsPath()).writeString("Vostrel", "CompanyStatusKept", "3");
    const auto code = [&] { return Code(Login("kovex\\ana", Enciphered("clave-ana"), "Norte").value); };
    EXPECT_EQ(code(), 0);
    dbstatus::WriteDatabaseStatus(*company_, 'K');
    clock_.advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(code(), 0) << "kept";
    clock_.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(code(), 1978);
    dbstatus::WriteDatabaseStatus(*company_, 'Z');
    EXPECT_EQ(code(), 0) << "the refusal is not kept";
}

// What the dictionary does not hold fails with the data object's error; nothing is registered.
TEST_P(SignOn, UnknownUsersCompaniesAndInstallationsFail)
{
    struct Case { const char* installation; const char* user; const char* company; std::int32_t code; };
    for (const Case& c : std::vector<Case>{
             {"", "kovex\\nadie", "", 1005},
             {"", "kovex\\ana", "Inexistente", 1004},
             {"", "otro\\ana", "", 1005},
             {"NOHAY", "kovex\\ana", "", 1000},   // no texts of its own: the generic error
         }) {
        const SignOnOutcome outcome =
            Login(c.user, Enciphered("clave-ana"), c.company, "CAJA-1", LocalProgram(), c.installation);
        EXPECT_FALSE(outcome.ok) << c.user;
        EXPECT_TRUE(IsFailedVResult(outcome.value)) << c.user;
        EXPECT_EQ(Code(outcome.value), c.code) << c.user << ": " << NativeMessage(outcome.value);
        EXPECT_EQ(LiveSessions(), 0) << c.user;
    }
}

// The same validation without a session: the user's id, name and query type, and the companies.
TEST_P(SignOn, IsValidUserValidatesWithoutASession)
{
    struct Case { const char* user; std::string password; enTypeUser type; bool ok; };
    for (const Case& c : std::vector<Case>{
             {"kovex\\ana", Enciphered("clave-ana"), ufTalvo, true},
             {"kovex\\ana", Enciphered("otra"), ufTalvo, false},
             {"kovex\\ana", Enciphered("clave-ana"), ufNetwork, false},   // not the kind the dictionary says
         }) {
        Variant ok, companies, id, fullName, queryType, value;
        auto handle = Session("SRV1");
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) {
            s.IsValidUser(key_, c.user, "CAJA-1", c.password, c.type, ok, companies, id, fullName, queryType, value);
        });
        EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
        EXPECT_EQ(ok.toBool(), c.ok);
        EXPECT_EQ(id.toInt32(), 1);
        EXPECT_EQ(VarToStr(fullName), "Ana Pérez");
        EXPECT_EQ(queryType.toInt32(), std::int32_t{qtCompleja});
        if (c.ok) {
            EXPECT_EQ(dictionary::testing::ColumnText(companies, "NombreEmpresa"), "Norte,Sur,");
        } else {
            EXPECT_TRUE(companies.isEmpty());
        }
    }
    EXPECT_EQ(LiveSessions(), 0);
    EXPECT_NE(LogText().find("TTalvoSession.IsValidUser User : kovex\\ana"), std::string::npos);
}

TEST_P(SignOn, LogOutEndsTheCallersSession)
{
    const std::string descriptor = SignedOn("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-1");
    Variant value;
    auto handle = Session("SRV1");
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.LogOut(descriptor, value); });
    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_FALSE(IsLive(descriptor));
    EXPECT_EQ(LiveSessions(), 0);
}

// A session may end its own user's other sessions; a session with total access or a general
// administrator's may end any. Its own session it may never end, in whichever form it is named.
TEST_P(SignOn, KillSessionEndsOnlySessionsTheCallerMayEnd)
{
    const auto listed = [](const std::string& descriptor) { return descriptor.substr(InstallationPartWidth); };
    const auto ana = [&] { return SignedOn("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-1"); };
    const auto anaElsewhere = [&] { return SignedOn("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-2"); };
    const auto bea = [&] { return SignedOn("kovex\\bea", "", "Norte", "CAJA-5"); };
    const auto obrien = [&] { return SignedOn("kovex\\o'brien", "", "Norte", "CAJA-3", AccountCaller("o'brien")); };
    const auto admin = [&] { return SignedOn("admin", Enciphered("raíz"), "", "CAJA-4"); };
    struct Case {
        const char* note;
        std::function<std::string()> caller;
        std::function<std::string()> target;
        bool listedForm;
        std::int32_t code;
    };
    std::vector<std::string> seen;
    for (const Case& c : std::vector<Case>{
             {"own session", ana, ana, false, 1416},
             {"own session, listed form", ana, ana, true, 1416},
             {"own user's other session", ana, anaElsewhere, false, 0},
             {"own user's other session, listed form", ana, anaElsewhere, true, 0},
             {"another user's session", ana, obrien, false, 1418},
             {"another user's session, listed form", ana, obrien, true, 1418},
             {"total access", bea, obrien, false, 0},
             {"general administrator", admin, obrien, true, 0},
         }) {
        const std::string caller = c.caller();
        const std::string target = c.target();
        seen.insert(seen.end(), {caller, target});
        const Variant value = KillSession(caller, c.listedForm ? listed(target) : target);
        EXPECT_EQ(Code(value), c.code) << c.note << ": " << NativeMessage(value);
        if (c.code != 0) {
            EXPECT_EQ(Method(value), "KillSession") << c.note;
        }
        EXPECT_EQ(IsLive(target), c.code != 0) << c.note;
        EXPECT_TRUE(IsLive(caller)) << c.note;
    }

    const std::string log = LogText();
    EXPECT_NE(log.find("TTalvoSession.KillSession - ClientDescriptor = Session - No puede borrar"), std::string::npos);
    EXPECT_NE(log.find("TTalvoSession.KillSession - Sin permiso para cerrar la sesión: "), std::string::npos);
    // Every descriptor in the log is masked.
    for (const std::string& descriptor : seen) {
        EXPECT_EQ(log.find(descriptor.substr(30, 20)), std::string::npos);
        EXPECT_EQ(log.find(descriptor.substr(50, 20)), std::string::npos);
    }
}

// The installation part of the session to end is not looked at: the removal is always made in the
// caller's installation, so a descriptor of another installation removes nothing there.
TEST_P(SignOn, KillSessionRemovesOnlyInTheCallersInstallation)
{
    const std::string caller = SignedOn("admin", Enciphered("raíz"), "", "CAJA-4");
    const std::string target = SignedOn("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-1");
    calls_->removals.clear();
    const Variant value = KillSession(caller, DescriptorPart("OTRA", InstallationPartWidth) + target.substr(10));
    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_EQ(calls_->removals, std::vector<std::string>{key_});
}

TEST_P(SignOn, ChangePasswordNeedsTheOldOne)
{
    const std::string descriptor = SignedOn("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-1");
    struct Case { const char* old; const char* replacement; std::int32_t code; const char* valid; const char* invalid; };
    for (const Case& c : std::vector<Case>{
             {"equivocada", "nueva", 1006, "clave-ana", "nueva"},
             {"clave-ana", "nueva", 0, "nueva", "clave-ana"},
         }) {
        Variant value;
        auto handle = Session("SRV1");
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) {
            s.ChangePassword(descriptor, Enciphered(c.old), Enciphered(c.replacement), value);
        });
        EXPECT_EQ(Code(value), c.code) << c.old << ": " << NativeMessage(value);
        EXPECT_TRUE(Login("kovex\\ana", Enciphered(c.valid), "Norte").ok) << c.old;
        EXPECT_FALSE(Login("kovex\\ana", Enciphered(c.invalid), "Norte").ok) << c.old;
    }
    EXPECT_EQ(LogText().find("nueva"), std::string::npos);
}

// A caller at a source of its own, as the host names a connection's source.
CallerInfo FromSource(const std::string& source)
{
    CallerInfo caller = SessionTest::LocalProgram();
    caller.origin = source;
    return caller;
}

// Guessing does not pay: after five wrong sign-ons from one source (by Login or IsValidUser, under
// any names), its sign-ons are answered as a wrong password without checking, for a window of one
// second that doubles with each failure checked after it; the right password from there fails
// inside the window and signs on after it. Every other source signs on throughout, the guessed
// user's own included. Each window is logged once, with the source and the name, never the password.
TEST_P(SignOn, RepeatedWrongPasswordsOpenAGrowingWindowForTheirSource)
{
    const CallerInfo guesser = FromSource("cuenta 65534 " + key_), user = FromSource("cuenta 1000 " + key_);
    const std::string wrong = Enciphered("adivina");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Login("kovex\\ana", wrong, "", "CAJA-1", guesser).ok) << i;
    EXPECT_FALSE(Login("admin", wrong, "", "CAJA-1", guesser).ok);
    Variant ok, companies, id, fullName, queryType, value;
    auto handle = Session("SRV1");
    Call<ITalvoSession>(
        *handle,
        [&](ITalvoSession& s) {
            s.IsValidUser(key_, "KOVEX\\Ana ", "CAJA-1", wrong, ufTalvo, ok, companies, id, fullName, queryType, value);
        },
        guesser);
    EXPECT_FALSE(ok.toBool());

    const std::size_t checked = calls_->signOns.size();
    SignOnOutcome inside = Login("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-1", guesser);
    EXPECT_FALSE(inside.ok);
    EXPECT_TRUE(inside.value.isEmpty()) << NativeMessage(inside.value);
    EXPECT_EQ(calls_->signOns.size(), checked) << "nothing is read inside the window";
    EXPECT_TRUE(Login("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-2", user).ok);
    EXPECT_TRUE(Login("admin", Enciphered("raíz"), "", "CAJA-2", user).ok);

    clock_.advance(std::chrono::seconds(1));
    EXPECT_FALSE(Login("kovex\\nadie", wrong, "", "CAJA-1", guesser).ok);                     // checked: opens 2 s
    clock_.advance(std::chrono::seconds(1));
    EXPECT_FALSE(Login("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-1", guesser).ok);  // still inside
    EXPECT_TRUE(Login("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-2", user).ok);
    clock_.advance(std::chrono::seconds(1));
    EXPECT_TRUE(Login("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-1", guesser).ok);

    const std::string log = LogText();
    const std::string line = "Demasiados inicios de sesión fallidos desde cuenta 65534 " + key_ +
                             ": se rechazan sin verificar durante ";
    EXPECT_NE(log.find(line + "1 s; el último fallo fue para KOVEX\\ana"), std::string::npos) << log;
    EXPECT_NE(log.find(line + "2 s; el último fallo fue para "), std::string::npos) << log;
    EXPECT_EQ(log.find(line + "4 s"), std::string::npos) << log;
    EXPECT_EQ(log.find("desde cuenta 1000"), std::string::npos) << log;
    EXPECT_EQ(log.find(wrong.substr(0, 40)), std::string::npos);
}

// The old password of a change is checked under the same back-off: wrong old passwords from one
// source use up its free failures, then the change is answered as a wrong old password, as checked
// ones are, without checking (the right one too) until the window is over; other sources change
// passwords throughout.
TEST_P(SignOn, ChangePasswordsOldPasswordIsUnderTheBackOff)
{
    const CallerInfo guesser = FromSource("cuenta 65534 " + key_), user = FromSource("cuenta 1000 " + key_);
    const std::string descriptor = SignedOn("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-1", user);
    const auto change = [&](const std::string& old, const std::string& replacement, const CallerInfo& caller) {
        Variant value;
        auto handle = Session("SRV1");
        Call<ITalvoSession>(
            *handle, [&](ITalvoSession& s) { s.ChangePassword(descriptor, Enciphered(old), Enciphered(replacement), value); },
            caller);
        return value;
    };
    Variant checkedWrong;
    for (int i = 0; i < 5; ++i) checkedWrong = change("adivina" + std::to_string(i), "mia", guesser);
    EXPECT_EQ(Code(checkedWrong), 1006);
    const Variant held = change("clave-ana", "mia", guesser);
    EXPECT_EQ(Code(held), 1006);
    EXPECT_EQ(NativeMessage(held), NativeMessage(checkedWrong));
    EXPECT_TRUE(Login("kovex\\ana", Enciphered("clave-ana"), "Norte", "CAJA-2", user).ok) << "nothing was changed";

    EXPECT_EQ(Code(change("clave-ana", "segunda", user)), 0);
    clock_.advance(std::chrono::seconds(1));
    EXPECT_EQ(Code(change("segunda", "tercera", guesser)), 0) << "checked once the window is over";
    EXPECT_TRUE(Login("kovex\\ana", Enciphered("tercera"), "Norte", "CAJA-2", user).ok);
}

// Names that are no user count alike, so the back-off tells nothing about which names exist: after
// the failures allowed (a setting) they are answered as a wrong password, without the lookup that
// would say "no such user". A network user has no password to guess and is never held back.
TEST_P(SignOn, UnknownNamesAreHeldBackAlike)
{
    IniFile(ObjectSettingsPath()).writeString("Vostrel", "SignOnFailures", "2");
    const CallerInfo guesser = FromSource("10.0.0.9 " + key_);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Code(Login("kovex\\nadie" + std::to_string(i), Enciphered("x"), "", "CAJA-1", guesser).value), 1005) << i;
    const std::size_t checked = calls_->signOns.size();
    const SignOnOutcome held = Login("kovex\\ana", Enciphered("x"), "", "CAJA-1", guesser);
    EXPECT_FALSE(held.ok);
    EXPECT_TRUE(held.value.isEmpty()) << NativeMessage(held.value);
    EXPECT_EQ(calls_->signOns.size(), checked);

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Login("kovex\\o'brien", "", "", "CAJA-9", AccountCaller("KOVEX\\ana")).ok) << i;
    EXPECT_TRUE(Login("kovex\\o'brien", "", "", "CAJA-9", AccountCaller("KOVEX\\o'brien")).ok);
}

// The members reach the object through late binding, outputs by reference (the wire takes the
// arguments last first).
TEST_P(SignOn, LoginAndLogOutAreLateBound)
{
    const auto invoke = [&](DispId id, std::vector<Variant> args) {
        std::reverse(args.begin(), args.end());
        HResult hr = S_OK;
        auto handle = Session("SRV1");
        Call<IDispatchObj>(*handle, [&](IDispatchObj& object) { hr = object.Invoke(id, DISPATCH_METHOD, args, nullptr, nullptr); });
        return hr;
    };
    Variant ok, descriptor, total, talvo, custom, value = Variant("antes");
    EXPECT_EQ(invoke(dispid_ITalvoSession::Login,
                     {Variant(key_), Variant("kovex\\ana"), Variant(Enciphered("clave-ana")), Variant("CAJA-1"),
                      Variant("Norte"), Variant::reference(ok), Variant::reference(descriptor),
                      Variant::reference(total), Variant::reference(talvo), Variant::reference(custom),
                      Variant::reference(value)}),
              S_OK);
    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_TRUE(ok.toBool());
    ASSERT_EQ(VarToStr(descriptor).size(), PlainDescriptorLength);

    value = Variant("antes");
    EXPECT_EQ(invoke(dispid_ITalvoSession::LogOut, {descriptor, Variant::reference(value)}), S_OK);
    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_FALSE(IsLive(VarToStr(descriptor)));
}

KV_SESSION_TESTS(SignOn);

} // namespace
} // namespace kv::objects::testing
