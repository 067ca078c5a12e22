#pragma once
// Servers for the session object's tests, in one process: each a host standing for one computer
// with the session class and a data object of its own, all reachable from one another through a
// loopback activator. The installation (key_) is the dictionary readers' fixture on SQLite, with
// the Server rows below, the demo message catalogue and a recording exception registrar.
//
// By default a server's data object is FakeTalvoData, which keeps its sessions in memory; a test
// may register any other class (the real data object) with AddServer's factory.

#include "runtime/complus/ComPlusHost.h"
#include "runtime/complus/RemoteActivator.h"
#include "server/dictionary/tests/DictionaryTestSupport.h"
#include "server/objects/ITalvoData.h"
#include "server/objects/ITalvoSession.h"
#include "server/objects/TTalvoData.h"
#include "server/objects/recSessionProperties.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kv::objects::testing {

// What a fake data object holds and has been asked, shared by the objects of one server's pool.
struct FakeDataState {
    struct LiveSession {
        recSessionProperties record;
        Variant talvo;
        Variant custom;
    };
    struct Company {
        std::string name;
        std::string connection;
        std::string shaped;
    };

    std::string hlNumber;                                  // the installation it holds
    std::vector<LiveSession> sessions;
    std::set<std::string> servers;                         // the installation's servers, upper case
    std::map<std::int32_t, Company> companies;
    Variant logUsers;                                      // what GetLogUsersByDomain answers
    std::string refreshFailure;                            // when set, Refresh fails with this text

    int validations = 0;                                   // ValidateClientDescriptor calls
    std::vector<std::string> refreshes;                    // "<type>/<installation>" per Refresh
    std::vector<std::int32_t> assignRoles;                 // IdUsuario per AssignRol
    std::vector<std::int32_t> logUsersDomains;             // domain per GetLogUsersByDomain
};

// A failed result as a data object makes it: error type 16, component "TalvoData".
Variant DataError(const std::string& method, std::int32_t code, const std::string& nativeMessage);

class FakeTalvoData final : public ServerObject, public ITalvoData, public ITalvoDataSecurity {
public:
    explicit FakeTalvoData(std::shared_ptr<FakeDataState> state) : state_(std::move(state)) {}
    bool CanBePooled() const override { return true; }

    void GetPropertyValue(const std::string&, enData, Variant&, Variant& Value) override;
    void AddSession(std::string&, const Variant&, const Variant&, Variant& Value) override;
    void RemoveSession(const std::string&, const std::string&, const std::string&, Variant& Value) override;
    void Refresh(reInformation kind, const std::string& hlNumber, Variant& Value) override;
    void GetLCNServerInformation(const std::string&, const std::string&, const std::string&, std::string&, std::string&,
                                 std::string&, Variant& Value) override;

    void ValidateClientDescriptor(recSessionProperties& ASession, Variant& aCustomAccess, Variant& aTalvoAccess,
                                  Variant& Value) override;
    void InitLogin(recSessionProperties&, Variant& Value) override;
    void AssignRol(recSessionProperties& ASession, Variant& aCustomAccess, Variant& aTalvoAccess, Variant& Value) override;
    void GetInformationForCompany(recSessionProperties& ASession, std::int32_t companyId, std::string& aCompanyName,
                                  std::string& aStrConn, std::string& aStrConnShp, Variant& Value) override;
    void GetLogUsersByDomain(recSessionProperties& ASession, std::int32_t domainId, Variant& Data, Variant& Value) override;
    void IsValidServer(const std::string& hlNumber, const std::string& server, Variant& Value) override;
    void RegisterApp(recSessionProperties&, std::int32_t, Variant& Value) override;
    void UnRegisterApp(recSessionProperties&, std::int32_t, Variant& Value) override;
    void IsAppRegistered(recSessionProperties&, std::int32_t, bool&, Variant& Value) override;
    void GetSystemInfoXML(std::string&) override;

private:
    FakeDataState::LiveSession* find(const recSessionProperties& session);
    std::shared_ptr<FakeDataState> state_;
};

// The Server rows of the installation, in this order: SRV1, SRV2, OFFLINE (no host answers for
// it), BROKEN, DBONLY (a database server only, never walked) and SRV1-B (another name at SRV1's
// address). Every other one runs the server objects.
class SessionTest : public dictionary::testing::DictionaryTest {
protected:
    SessionTest();
    ~SessionTest() override;
    void SetUp() override;
    void Load(Connection& database) override;

    struct Server {
        std::shared_ptr<ComPlusHost> host;
        std::shared_ptr<FakeDataState> data;   // null when another data class was registered
    };
    // A host for the computer, with the session class and its own data object (a FakeTalvoData
    // holding the installation and knowing SRV1 and SRV2 unless `dataFactory` is given); reachable
    // from the others under its name.
    Server& AddServer(const std::string& name, ObjectFactory dataFactory = {});
    // Makes `alias` reach the host of `server` too, as a second name or an address would.
    void AddAlias(const std::string& alias, const std::string& server);
    Server& server(const std::string& name) { return servers_.at(name); }

    // A live session of the installation on the fake data object of `server`; answers its plain
    // descriptor (installation part `installation`, or key_ when empty).
    std::string SignOn(const std::string& server, const std::string& user, const std::string& installation = "");
    recSessionProperties SessionRecord(const std::string& user) const;

    // A handle on a new session object of the server.
    std::unique_ptr<ObjectHandle> Session(const std::string& server);

public:
    // Runs `body` with the session object of the handle as an interface of it, as the caller given.
    template <class Interface, class Body>
    static void Call(ObjectHandle& handle, Body body, const CallerInfo& caller = LocalProgram())
    {
        handle.call(caller, [&](ServerObject& object) { body(dynamic_cast<Interface&>(object)); });
    }
    // A program of this computer, vouched for by the transport.
    static CallerInfo LocalProgram();
    static CallerInfo Untrusted(const std::string& identity);

    // The long and the tagged forms of a descriptor, enciphered with the deployment's public key.
    std::string LongForm(const std::string& plain) const;
    std::string Tagged(const std::string& text) const;

    // Everything the session objects wrote to "TalvoSession.log" so far.
    std::string LogText() const;

    // The parts of a call's result; 0 and "" for success.
    static std::int32_t Code(const Variant& value);
    static std::string Method(const Variant& value);
    static std::string Message(const Variant& value);
    static std::string NativeMessage(const Variant& value);

private:
    std::shared_ptr<LoopbackActivator> loopback_ = std::make_shared<LoopbackActivator>();
    std::shared_ptr<RemoteActivator> activator_;
    std::map<std::string, std::string> aliases_;
    std::map<std::string, Server> servers_;
};

// Runs the suite's cases on the SQLite dictionary.
#define KV_SESSION_TESTS(Suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite, ::testing::Values(DatabaseType::SQLITE),                       \
                             [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); })

// Runs the suite's cases on SQLite and on a throw-away PostgreSQL cluster (skipped, saying why, when
// the server programs are missing).
#define KV_SESSION_BACKENDS(Suite) KV_DICTIONARY_BACKENDS(Suite)

// SRV1 and SRV2 with the real data object over a whole installation: the data object's tests'
// one (domains, users, companies, roles; its servers SRV01, SRV02 and PC-01), with SRV1, SRV2 (at
// the address "srv2-ip", which reaches it), OFFLINE and BROKEN running the server objects. A data
// object takes its own server from the process's computer name (PC-01 here, whichever host serves
// it): that is the server whose domains a sign-on and a session's validation check.
class SessionDataTest : public SessionTest {
protected:
    void SetUp() override;
    void Load(Connection& database) override;

    // Signs the user on through the data object of `server` as the sign-on does (InitLogin, then
    // AddSession); answers the plain descriptor its caller gets. `domainId` 0: a general
    // administrator, with no company.
    std::string AddSession(const std::string& server, std::int32_t domainId, const std::string& user,
                           const std::string& company, const std::string& terminal, bool totalAccess = false);
    // Runs `body` with the pooled data object of the server, outside any session call.
    void WithData(const std::string& server, const std::function<void(TTalvoData&)>& body);
};

} // namespace kv::objects::testing
