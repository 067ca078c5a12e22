/*
 * Fixtures for the session tests. SessionTest gives each named server an in-process host that
 * registers the real session class and a pooled data class. By default that data class is
 * FakeTalvoData over a FakeDataState the test can read. Hosts are joined through a loopback behind
 * an aliasing activator installed for CoTalvoSession. SignOn registers a live session in a
 * server's fake state and returns the client descriptor that ValidateClientDescriptor later
 * matches. SessionDataTest swaps in the real TTalvoData over a database loaded from an
 * installation script, and the Code, Method, Message and NativeMessage helpers read fields of
 * failed results.
 */
#include "server/objects/tests/SessionTestSupport.h"

#include "server/system/tests/SystemTestSupport.h"

#include "platform/crypto/EncryptText.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "runtime/text/Text.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/DescriptorReader.h"
#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TTalvoSession.h"
#include "server/objects/TalvoCreators.h"
#include "server/schema/DictionarySchemaDdl.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kv::objects::testing {

namespace fs = std::filesystem;

namespace {

// Names that reach another server's host: a second name or an address of it.
class AliasingActivator final : public RemoteActivator {
public:
    // The alias map is held by reference, not copied, so aliases added after construction are
    // seen; the map must outlive the activator.
    AliasingActivator(std::shared_ptr<RemoteActivator> next, const std::map<std::string, std::string>& aliases)
        : next_(std::move(next)), aliases_(aliases)
    {
    }
    std::unique_ptr<ObjectHandle> createHandle(std::string_view serverName, std::string_view classKey) override
    {
        // Keys are upper-cased here and in AddAlias, so "srv2-ip" and "SRV2-IP" reach the same
        // host; a name with no alias passes through unchanged.
        const auto alias = aliases_.find(text::asciiUpper(serverName));
        return next_->createHandle(alias == aliases_.end() ? serverName : std::string_view(alias->second), classKey);
    }

private:
    std::shared_ptr<RemoteActivator> next_;
    const std::map<std::string, std::string>& aliases_;
};

// Null for any value that is not a failed result, which the accessors below turn into 0 or an
// empty string.
std::shared_ptr<TVarResult> resultOf(const Variant& value)
{
    return IsFailedVResult(value) ? TVarResult::VResultToVarResult(value) : nullptr;
}

} // namespace

// Every fake error shares the same fixed fields; only the method, the code and the native message
// vary per call.
Variant DataError(const std::string& method, std::int32_t code, const std::string& nativeMessage)
{
    return TVarResult(16, "TalvoData", method, code, "Atención", "Error del objeto de datos", nativeMessage, "", 0, 16,
                      'L')
        .ToVResult();
}

// ---- FakeTalvoData ------------------------------------------------------------------------------

FakeDataState::LiveSession* FakeTalvoData::find(const recSessionProperties& session)
{
    // Both descriptor parts must match. When the same user signs on twice, the descriptors are
    // equal, and the first registered session is the one found.
    for (auto& live : state_->sessions)
        if (live.record.UserDescriptor == session.UserDescriptor &&
            live.record.CompanyDescriptor == session.CompanyDescriptor)
            return &live;
    return nullptr;
}

void FakeTalvoData::ValidateClientDescriptor(recSessionProperties& ASession, Variant& aCustomAccess, Variant& aTalvoAccess,
                                             Variant& Value)
{
    // Counted before any check, so tests also see validations that were rejected.
    ++state_->validations;
    // ASession is replaced whole on success, so the caller's values are kept apart for the checks.
    const recSessionProperties asked = ASession;
    FakeDataState::LiveSession* live = find(asked);
    if (!live) {
        Value = DataError("ValidateClientDescriptor", 1014, "Sesión no registrada");
        return;
    }
    // A blank HlNumber skips the installation check. Only a non-blank one that differs from the
    // registered record fails, so "  " passes while a foreign number gets 1014.
    if (!text::trim(asked.HlNumber).empty() && asked.HlNumber != live->record.HlNumber) {
        Value = DataError("ValidateClientDescriptor", 1014, "La sesión es de otra instalación");
        return;
    }
    // On success the caller receives the record and the access blobs stored at sign-on, not the
    // values it passed in.
    ASession = live->record;
    aCustomAccess = live->custom;
    aTalvoAccess = live->talvo;
}

void FakeTalvoData::AssignRol(recSessionProperties& ASession, Variant& aCustomAccess, Variant& aTalvoAccess, Variant&)
{
    // The user id is recorded for the tests, and total access is granted whatever the input.
    state_->assignRoles.push_back(ASession.IdUsuario);
    ASession.TotalAccess = true;
    aCustomAccess = Variant::bytes("roles-custom");
    aTalvoAccess = Variant::bytes("roles-talvo");
}

void FakeTalvoData::GetInformationForCompany(recSessionProperties&, std::int32_t companyId, std::string& aCompanyName,
                                             std::string& aStrConn, std::string& aStrConnShp, Variant& Value)
{
    const auto found = state_->companies.find(companyId);
    // An unknown id fails with its number in the text, e.g. 9 gives "Empresa 9 desconocida".
    if (found == state_->companies.end()) {
        Value = DataError("GetInformationForCompany", 1004, "Empresa " + std::to_string(companyId) + " desconocida");
        return;
    }
    aCompanyName = found->second.name;
    aStrConn = found->second.connection;
    aStrConnShp = found->second.shaped;
}

void FakeTalvoData::GetLogUsersByDomain(recSessionProperties&, std::int32_t domainId, Variant& Data, Variant&)
{
    // The asked domain is recorded, and the same logUsers value is returned for every domain.
    state_->logUsersDomains.push_back(domainId);
    Data = state_->logUsers;
}

void FakeTalvoData::IsValidServer(const std::string& hlNumber, const std::string& server, Variant& Value)
{
    // A blank or foreign installation fails with 1000 before the server is looked at. The server
    // is then compared upper-cased against the set AddServer fills, so "srv1" is valid. On success
    // Value is left untouched.
    if (text::trim(hlNumber).empty() || hlNumber != state_->hlNumber)
        Value = DataError("IsValidServer", 1000, "Instalación '" + hlNumber + "' no cargada");
    else if (!state_->servers.contains(text::asciiUpper(server)))
        Value = DataError("IsValidServer", 1007, "Servidor " + server + " no es de la instalación");
}

void FakeTalvoData::Refresh(reInformation kind, const std::string& hlNumber, Variant& Value)
{
    // A set refreshFailure makes each call fail without being recorded; otherwise the kind's
    // number and the installation are recorded, e.g. "2/HL1".
    if (!state_->refreshFailure.empty()) {
        Value = DataError("Refresh", 1000, state_->refreshFailure);
        return;
    }
    state_->refreshes.push_back(std::to_string(kind) + "/" + hlNumber);
}

// The sign-on and query calls are not the session facts': a test that reaches them has gone wrong.
void FakeTalvoData::GetPropertyValue(const std::string&, enData, Variant&, Variant& Value)
{
    Value = DataError("GetPropertyValue", 1000, "no esperado");
}
void FakeTalvoData::AddSession(std::string&, const Variant&, const Variant&, Variant& Value)
{
    Value = DataError("AddSession", 1000, "no esperado");
}
void FakeTalvoData::RemoveSession(const std::string&, const std::string&, const std::string&, Variant& Value)
{
    Value = DataError("RemoveSession", 1000, "no esperado");
}
void FakeTalvoData::GetLCNServerInformation(const std::string&, const std::string&, const std::string&, std::string&,
                                            std::string&, std::string&, Variant& Value)
{
    Value = DataError("GetLCNServerInformation", 1000, "no esperado");
}
void FakeTalvoData::InitLogin(recSessionProperties&, Variant& Value) { Value = DataError("InitLogin", 1000, "no esperado"); }
void FakeTalvoData::RegisterApp(recSessionProperties&, std::int32_t, Variant& Value)
{
    Value = DataError("RegisterApp", 1000, "no esperado");
}
void FakeTalvoData::UnRegisterApp(recSessionProperties&, std::int32_t, Variant& Value)
{
    Value = DataError("UnRegisterApp", 1000, "no esperado");
}
void FakeTalvoData::IsAppRegistered(recSessionProperties&, std::int32_t, bool&, Variant& Value)
{
    Value = DataError("IsAppRegistered", 1000, "no esperado");
}
// There is no Value to fill here, so an unexpected call throws instead.
void FakeTalvoData::GetSystemInfoXML(std::string&) { throw Exception("no esperado"); }

// ---- SessionTest --------------------------------------------------------------------------------

SessionTest::SessionTest()
{
    // Every kind of line reaches the text log, so the tests can read the frame's lines.
    const fs::path common = sysinfo::CommonDataFolder();
    // The log folder lies under the test root, where LogText searches for the session log.
    std::ofstream(common / "Log.Ini", std::ios::binary)
        << "[GLOBAL]\r\nArchivo_Texto_Nivel=4095\r\nArchivo_Texto_Directorio=" << (root() / "Logs").string() << "\r\n";
    // The descriptor keys are the installation's key pair (PublicKeyFile's private half).
    for (const char* name : {"DescriptorTag.pem", "DescriptorLong.pem"}) {
        // Overwriting replaces a copy left by an earlier test, and the copies get the same
        // owner-only permissions as a private key.
        fs::copy_file(common / "Keys" / "Dictionary.pem", common / "Keys" / name, fs::copy_options::overwrite_existing);
        fs::permissions(common / "Keys" / name, fs::perms::owner_read | fs::perms::owner_write);
    }
    activator_ = std::make_shared<AliasingActivator>(loopback_, aliases_);
    // The activator is process-wide, so the destructor must clear it before loopback_ and aliases_
    // are destroyed.
    CoTalvoSession::SetActivator(activator_);
}

SessionTest::~SessionTest()
{
    CoTalvoSession::SetActivator(nullptr);
    // Cleared because AddServer leaves the last added host installed.
    CoTalvoData::SetHost(nullptr);
}

void SessionTest::SetUp()
{
    DictionaryTest::SetUp();
    // Servers are added only after the base set-up has run.
    AddServer("SRV1");
    AddServer("SRV2");
}

void SessionTest::Load(Connection& database)
{
    schema::CreateDictionarySchema(database);
    database.Execute("INSERT INTO Server (IdServer, NombreServer, DireccionIP, DBMS, ComponentesMTS) VALUES "
                     "(1, 'SRV1', 'SRV1', 'N', 'S'), (2, 'SRV2', 'srv2', 'N', 'S'), (3, 'OFFLINE', 'OFFLINE', 'N', 'S'), "
                     "(4, 'BROKEN', 'BROKEN', 'N', 'S'), (5, 'DBONLY', 'DBONLY', 'S', 'N'), "
                     "(6, 'SRV1-B', 'srv1', 'N', 'S')");
}

SessionTest::Server& SessionTest::AddServer(const std::string& name, ObjectFactory dataFactory)
{
    // data stays null when a factory is passed, so SignOn works only on servers added with the
    // default fake.
    Server server{std::make_shared<ComPlusHost>(name), nullptr};
    server.host->registerClass(ProgId_TalvoSession, [] { return std::make_unique<TTalvoSession>(); });
    if (!dataFactory) {
        server.data = std::make_shared<FakeDataState>();
        // The fake accepts only the test's installation key and the servers SRV1 and SRV2, so
        // OFFLINE, BROKEN and the others fail IsValidServer.
        server.data->hlNumber = key_;
        server.data->servers = {"SRV1", "SRV2"};
        // The factory captures the shared state, so every pooled instance reads and records into
        // one FakeDataState.
        dataFactory = [state = server.data] { return std::make_unique<FakeTalvoData>(state); };
    }
    server.host->registerPooledClass(ProgId_TalvoData, std::move(dataFactory), PoolSettings{});
    loopback_->addHost(server.host);
    // The last added server becomes the data host: SRV2 after SetUp, and again SRV2 after
    // SessionDataTest re-adds both.
    CoTalvoData::SetHost(server.host);
    // Adding an existing name replaces its entry. The reference returned is to the map's entry.
    return servers_[name] = server;
}

void SessionTest::AddAlias(const std::string& alias, const std::string& server)
{
    // Upper-cased to match the lookup in AliasingActivator.
    aliases_[text::asciiUpper(alias)] = server;
}

recSessionProperties SessionTest::SessionRecord(const std::string& user) const
{
    recSessionProperties record;
    record.UserName = user;
    record.IdUsuario = 7;
    record.CompanyName = "ACME";
    record.TerminalName = "TERM-01";
    // The user descriptor depends only on the user name and the company descriptor is fixed, so
    // two users differ only in the user part.
    record.UserDescriptor = DescriptorPart("U-" + user, SessionPartWidth);
    record.CompanyDescriptor = DescriptorPart("C-ACME", SessionPartWidth);
    record.IdDomain = 3;
    record.Domain = "DOMINIO";
    // Set to the test's key, so the record passes the fake's installation checks.
    record.HlNumber = key_;
    return record;
}

std::string SessionTest::SignOn(const std::string& server, const std::string& user, const std::string& installation)
{
    const recSessionProperties record = SessionRecord(user);
    // Appended without a duplicate check; ValidateClientDescriptor finds the first match.
    servers_.at(server).data->sessions.push_back({record, Variant::bytes("talvo"), Variant::bytes("custom")});
    // An empty installation means the test's own key; passing another one produces a descriptor
    // from a foreign installation.
    return MakeClientDescriptor(installation.empty() ? key_ : installation, server, record.UserDescriptor,
                                record.CompanyDescriptor);
}

std::unique_ptr<ObjectHandle> SessionTest::Session(const std::string& server)
{
    // The handle comes straight from that server's host, not through the aliasing activator.
    return servers_.at(server).host->createHandle(ProgId_TalvoSession);
}

// The process's sign-on back-off counts failures per source for as long as the process lives: each
// test's local program is a source of its own, so no test inherits another's failures.
CallerInfo SessionTest::LocalProgram()
{
    CallerInfo caller;
    caller.identities[0] = "DOMINIO\\usuario";
    caller.trusted = true;
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        caller.origin = std::string("programa local de ") + test->test_suite_name() + "." + test->name();
    return caller;
}

CallerInfo SessionTest::Untrusted(const std::string& identity)
{
    // Only the identity is set; trusted is left as CallerInfo constructs it.
    CallerInfo caller;
    caller.identities[0] = identity;
    return caller;
}

std::string SessionTest::LongForm(const std::string& plain) const
{
    // The server part still decides where the call goes; the installation and server parts are not
    // deciphered, the rest is the cipher text of the two descriptors.
    return plain.substr(0, 30) + Enciphered(plain.substr(30));
}

std::string SessionTest::Tagged(const std::string& text) const
{
    return std::string(DescriptorTag) + Enciphered(text);
}

std::string SessionTest::LogText() const
{
    std::string all;
    // Joins every session log under the root in iteration order, not just the first one found.
    for (const auto& entry : fs::recursive_directory_iterator(root()))
        if (entry.path().filename() == "TalvoSession.log") {
            std::ifstream in(entry.path(), std::ios::binary);
            all += std::string(std::istreambuf_iterator<char>(in), {});
        }
    return all;
}

std::int32_t SessionTest::Code(const Variant& value)
{
    const auto result = resultOf(value);
    // 0 means the value was not a failed result.
    return result ? result->ErrorCode : 0;
}

std::string SessionTest::Method(const Variant& value)
{
    const auto result = resultOf(value);
    return result ? result->Method : "";
}

std::string SessionTest::Message(const Variant& value)
{
    const auto result = resultOf(value);
    return result ? result->Message : "";
}

std::string SessionTest::NativeMessage(const Variant& value)
{
    const auto result = resultOf(value);
    return result ? result->NativeMessage : "";
}

// ---- SessionDataTest ----------------------------------------------------------------------------

void SessionDataTest::SetUp()
{
    SessionTest::SetUp();
    // When the base set-up skipped the test, the fakes are not replaced.
    if (IsSkipped()) return;
    // Re-adding under the same names replaces the fake entries with real TTalvoData classes.
    for (const char* name : {"SRV1", "SRV2"}) AddServer(name, [] { return std::make_unique<TTalvoData>(); });
    // The database gives SRV2 the address 'srv2-ip', and this alias routes that address to SRV2's
    // host.
    AddAlias("SRV2-IP", "SRV2");
}

void SessionDataTest::Load(Connection& database)
{
    schema::CreateDictionarySchema(database);
    // Enciphered texts in the script are produced with the fixture's own cipher, so they match
    // what the tests decipher.
    system::testing::RunInstallationScript(database, fs::path(KV_SYSTEM_TEST_DATA) / "tests" / "data" / "installation.sql",
              [this](const std::string& text) { return Enciphered(text); });
    database.Execute("INSERT INTO Server (IdServer, NombreServer, DireccionIP, DBMS, ComponentesMTS) VALUES "
                     "(11, 'SRV1', 'SRV1', 'N', 'S'), (12, 'SRV2', 'srv2-ip', 'N', 'S'), "
                     "(13, 'OFFLINE', 'OFFLINE', 'N', 'S'), (14, 'BROKEN', 'BROKEN', 'N', 'S')");
    // Both MTS servers serve account domain 1.
    database.Execute("INSERT INTO ServerDominio (IdServer, IdDominioCuenta) VALUES (11, 1), (12, 1)");
}

std::string SessionDataTest::AddSession(const std::string& server, std::int32_t domainId, const std::string& user,
                                        const std::string& company, const std::string& terminal, bool totalAccess)
{
    recSessionProperties record;
    record.HlNumber = key_;
    record.IdDomain = domainId;
    record.UserName = user;
    record.CompanyName = company;
    record.TerminalName = terminal;
    record.TotalAccess = totalAccess;
    // text is passed by reference to both calls, and the descriptors are read from it after
    // AddSession.
    std::string text = SessionRecordToText(record);
    Variant value;
    WithData(server, [&](TTalvoData& data) { data.InitLogin(text, value); });
    // A failure is only reported, so the test goes on and the returned descriptor may be empty.
    EXPECT_EQ(NativeMessage(value), "") << "InitLogin " << user;
    WithData(server, [&](TTalvoData& data) { data.AddSession(text, Variant(), Variant(), value); });
    EXPECT_EQ(NativeMessage(value), "") << "AddSession " << user;
    const recSessionProperties added = SessionRecordFromText(text);
    return MakeClientDescriptor(key_, server, added.UserDescriptor, added.CompanyDescriptor);
}

void SessionDataTest::WithData(const std::string& server, const std::function<void(TTalvoData&)>& body)
{
    auto handle = this->server(server).host->createHandle(ProgId_TalvoData);
    // The reference dynamic_cast throws bad_cast if the server's pooled class is not TTalvoData,
    // such as a server added with the fake.
    handle->call([&](ServerObject& object) { body(dynamic_cast<TTalvoData&>(object)); });
}

} // namespace kv::objects::testing
