// The session object and the real data object together, on two servers of one installation: a
// session signed on at SRV1 is answered there from the dictionary, reached from SRV2 through SRV1,
// and reloaded here and on the other servers by a refresh.

#include "server/objects/tests/SessionTestSupport.h"

#include "runtime/com/IDispatchObj.h"
#include "runtime/data/Recordset.h"
#include "server/dictionary/tests/DictionaryTestSupport.h"
#include "server/objects/ClientDescriptor.h"
#include "server/system/TTD_System.h"

namespace kv::objects::testing {
namespace {

using dictionary::testing::ColumnText;
using SessionEndToEnd = SessionDataTest;

// Calls on one session object. Each method ends the activation, and the installation number put
// goes with it: a caller that may reach another server's session puts it before every call (the
// data object checks that server against the installation the object names).
class Calls {
public:
    Calls(std::unique_ptr<ObjectHandle> handle, std::string hlNumber)
        : handle_(std::move(handle)), hlNumber_(std::move(hlNumber))
    {
    }
    template <class Interface, class Body>
    void Run(Body body, const CallerInfo& caller = SessionTest::LocalProgram())
    {
        if (!hlNumber_.empty())
            SessionTest::Call<ISessionProperties>(*handle_, [&](ISessionProperties& p) { p.Set_HlNumber(hlNumber_); });
        SessionTest::Call<Interface>(*handle_, body, caller);
    }
    // The name as the session gives it; on a failure, what the caller sent stays.
    std::string UserName(const std::string& descriptor, Variant& value)
    {
        std::string name = "sin llamar";
        Run<ITalvoSession>([&](ITalvoSession& s) { s.GetUserName(descriptor, name, value); });
        return name;
    }
    std::string CompanyName(const std::string& descriptor)
    {
        std::string name;
        Variant value;
        Run<ITalvoSession>([&](ITalvoSession& s) { s.GetCompanyName(descriptor, name, value); });
        EXPECT_TRUE(value.isEmpty()) << SessionTest::NativeMessage(value);
        return name;
    }
    Variant Refresh(reInformation type, const std::string& descriptor,
                    const CallerInfo& caller = SessionTest::LocalProgram())
    {
        Variant value;
        Run<ITalvoSecurity>([&](ITalvoSecurity& s) { s.RefreshInformation(type, descriptor, value); }, caller);
        return value;
    }
    Variant RefreshSimple(reInformation type, const CallerInfo& caller = SessionTest::LocalProgram())
    {
        Variant value;
        Run<ITalvoSecurity>([&](ITalvoSecurity& s) { s.RefreshInformationSimple(type, value); }, caller);
        return value;
    }

private:
    std::unique_ptr<ObjectHandle> handle_;
    std::string hlNumber_;
};

// The session is answered where it was signed on and, through that server, from the other one:
// every output as the owning server's dictionary gives it.
TEST_P(SessionEndToEnd, FrameCallsAnswerTheSameHereAndFromTheOtherServer)
{
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-1");
    AddSession("SRV1", 1, "luis", "Sur", "CAJA-2");
    struct Answers {
        std::string user, plain, shaped, users;
    };
    std::vector<Answers> answers;
    for (const char* caller : {"SRV1", "SRV2"}) {
        Calls calls(Session(caller), key_);
        Answers a;
        Variant value;
        a.user = calls.UserName(ana, value);
        EXPECT_TRUE(value.isEmpty()) << caller << ": " << NativeMessage(value);
        calls.Run<ITalvoSecurity>([&](ITalvoSecurity& s) {
            s.GetDbConnectionsByCompanyId(ana, 1, a.plain, a.shaped, value);
        });
        EXPECT_TRUE(value.isEmpty()) << caller << ": " << NativeMessage(value);
        Variant data;
        calls.Run<ITalvoSecurity>([&](ITalvoSecurity& s) { s.GetLogUsers(ana, data, value); });
        EXPECT_TRUE(value.isEmpty()) << caller << ": " << NativeMessage(value);
        a.users = ColumnText(data, "Usuario") + ColumnText(data, "Empresa");
        answers.push_back(a);
    }
    EXPECT_EQ(answers[0].user, "ana");
    EXPECT_NE(answers[0].plain.find("db_norte"), std::string::npos) << answers[0].plain;
    EXPECT_NE(answers[0].shaped, answers[0].plain);
    EXPECT_EQ(answers[0].users, "ana,luis,Norte,Sur,");
    EXPECT_EQ(answers[1].user, answers[0].user);
    EXPECT_EQ(answers[1].plain, answers[0].plain);
    EXPECT_EQ(answers[1].shaped, answers[0].shaped);
    EXPECT_EQ(answers[1].users, answers[0].users);
}

// Late-bound, here and through the other server, each answer comes from its own field and each
// argument reaches its own place: every value the fixture gives is distinct (user, terminal and
// company; OLAP server and database; the session's company and the one asked for by id; component
// name and business-object kind), so an answer taken from a neighbour or two arguments passed in
// each other's place show.
TEST_P(SessionEndToEnd, EachAnswerComesFromItsOwnFieldAndEachArgumentReachesItsPlace)
{
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-7");
    WithData("SRV1", [&](TTalvoData& data) {
        system::TTD_System& installation = data.GetSystem(key_);
        installation.SetSystemDir("/opt/kovex/system");
        system::TTD_Company* norte = installation.TD_Dictionary().TD_Domains().FindById(1)->TD_Companies().FindById(1);
        norte->ServerOLAP = "olap-norte";
        norte->BaseOLAP = "cubo-norte";
    });
    for (const char* caller : {"SRV1", "SRV2"}) {
        Calls calls(Session(caller), key_);
        const auto invoke = [&](std::string_view method, std::vector<Variant> args) {
            Variant value = Variant("sin llamar");
            args.push_back(Variant::reference(value));
            calls.Run<IDispatchObj>([&](IDispatchObj& object) { invokeByName(object, method, DISPATCH_METHOD, args); });
            EXPECT_TRUE(value.isEmpty()) << caller << " " << method << ": " << NativeMessage(value);
        };
        Variant terminal, olapServer, olapDatabase, company, dll, progId, classGuid;
        invoke("GetTerminalName", {Variant(ana), Variant::reference(terminal)});
        invoke("GetCompanyOLAPServer", {Variant(ana), Variant::reference(olapServer)});
        invoke("GetCompanyOLAPDatabase", {Variant(ana), Variant::reference(olapDatabase)});
        invoke("GetCompanyNameByCompanyID", {Variant(ana), Variant(std::int32_t{2}), Variant::reference(company)});
        invoke("GetLCNServerInformation", {Variant(ana), Variant("PEDIDOS"), Variant("K"), Variant::reference(dll),
                                           Variant::reference(progId), Variant::reference(classGuid)});
        EXPECT_EQ(terminal, Variant("CAJA-7")) << caller;
        EXPECT_EQ(olapServer, Variant("olap-norte")) << caller;
        EXPECT_EQ(olapDatabase, Variant("cubo-norte")) << caller;
        EXPECT_EQ(company, Variant("Sur")) << caller;
        EXPECT_EQ(dll, Variant("/opt/kovex/system/libclientes.so")) << caller;
        EXPECT_EQ(progId, Variant("Ventas.Clientes")) << caller;
        EXPECT_EQ(classGuid, Variant("{NEW-2}")) << caller;
    }
}

// Where a call at SRV1 that is not SRV1's own ends: at the owning server, or refused with the data
// object's error for the installation named, or with 1007 for a server that cannot take it.
TEST_P(SessionEndToEnd, ACallForAnotherServerGoesThereOrIsRefused)
{
    const std::string ana = AddSession("SRV2", 1, "ana", "Norte", "CAJA-1");
    const DescriptorParts parts = SplitClientDescriptor(ana);
    const auto naming = [&](const char* server) {
        return MakeClientDescriptor(key_, server, parts.userDescriptor, parts.companyDescriptor);
    };
    struct Case {
        const char* why;
        std::string descriptor;
        bool putInstallation;
        std::int32_t code;
        std::string method, user;
    };
    for (const Case& c : std::vector<Case>{
             {"owned by SRV2", ana, true, 0, "", "ana"},
             // Nothing put: the object names no installation to check SRV2 against.
             {"no installation put", ana, false, 1000, "IsValidServer", "sin llamar"},
             // SRV2's address reaches SRV2, which owns no descriptor under that name: the call
             // arrives forwarded and is not sent on again.
             {"SRV2 by its address", naming("SRV2-IP"), true, 1007, "ConnectionRemoteSession", "sin llamar"},
             {"not a server of the installation", naming("FORANEO"), true, 1007, "IsValidServer", "sin llamar"},
         }) {
        Calls calls(Session("SRV1"), c.putInstallation ? key_ : "");
        Variant value;
        const std::string user = calls.UserName(c.descriptor, value);
        EXPECT_EQ(Code(value), c.code) << c.why << ": " << NativeMessage(value);
        EXPECT_EQ(Method(value), c.method) << c.why;
        EXPECT_EQ(user, c.user) << c.why;
        if (!c.putInstallation) {
            EXPECT_EQ(NativeMessage(value), "El número de llave  no se encuentra registrado en el servidor.");
        }
    }
}

// A reload that fails half-way leaves the session without its user: the owning server answers
// 1014 here and through the other server, until a reload succeeds.
TEST_P(SessionEndToEnd, ASessionLeftWithoutItsUserIsRefusedUntilTheNextReload)
{
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-1");
    Calls local(Session("SRV1"), key_);
    Calls remote(Session("SRV2"), key_);
    // Both servers have loaded the installation before it breaks (a server whose first load fails
    // leaves the installation out for the life of its data object).
    Variant value;
    EXPECT_EQ(remote.UserName(ana, value), "ana");

    Database().Execute("ALTER TABLE FuenteActualizacion RENAME TO FuenteVieja");
    EXPECT_TRUE(local.RefreshSimple(reAll).isEmpty());   // a failing installation is only logged
    for (Calls* calls : {&local, &remote}) {
        EXPECT_EQ(calls->UserName(ana, value), "sin llamar");
        EXPECT_EQ(Code(value), 1014) << NativeMessage(value);
        EXPECT_EQ(Method(value), "ValidateClientDescriptor");
    }

    Database().Execute("ALTER TABLE FuenteVieja RENAME TO FuenteActualizacion");
    EXPECT_TRUE(local.RefreshSimple(reAll).isEmpty());
    for (Calls* calls : {&local, &remote}) {
        EXPECT_EQ(calls->UserName(ana, value), "ana");
        EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    }
}

// The signed-on users' client descriptors are credentials: an ordinary user sees who is on, an
// administrator sees their descriptors too, asked here or through the other server.
TEST_P(SessionEndToEnd, LoggedUsersShowTheirDescriptorsToAnAdministratorOnly)
{
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-1");
    const std::string admin = AddSession("SRV1", 0, "admin", "", "CAJA-2");
    const std::string anaSession = ana.substr(InstallationPartWidth + ServerPartWidth);
    const std::string adminSession = admin.substr(InstallationPartWidth + ServerPartWidth);
    struct Case {
        const char* caller;
        std::string descriptor;
        bool descriptorsShown;
    };
    for (const Case& c : std::vector<Case>{{"SRV1", ana, false}, {"SRV1", admin, true}, {"SRV2", admin, true}}) {
        Calls calls(Session(c.caller), key_);
        Variant data, value;
        calls.Run<ITalvoSecurity>([&](ITalvoSecurity& s) { s.GetLogUsers(c.descriptor, data, value); });
        ASSERT_TRUE(value.isEmpty()) << NativeMessage(value);
        EXPECT_EQ(ColumnText(data, "Usuario"), "ana,admin,");
        const std::string shown = ColumnText(data, "Session");
        if (!c.descriptorsShown) {
            EXPECT_EQ(shown, ",,") << c.caller;
            continue;
        }
        // Each row names its session by the server part of the data object's own server and the
        // session's two descriptors.
        EXPECT_NE(shown.find(anaSession + ","), std::string::npos) << c.caller << ": " << shown;
        EXPECT_NE(shown.find(adminSession + ","), std::string::npos) << c.caller << ": " << shown;
    }
}

// A refresh from SRV1 reloads SRV1 and then walks the installation's other server-object
// servers: SRV2 is reached by its address and reloads every installation; the servers no host
// answers for (OFFLINE, the fixture's SRV01 and PC-01 addresses) are skipped. The session kinds
// reload only the caller's server.
TEST_P(SessionEndToEnd, ARefreshReloadsHereAndOnTheServersItReaches)
{
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-1");
    const std::string luis = AddSession("SRV2", 1, "luis", "Norte", "CAJA-2");
    Calls srv1(Session("SRV1"), key_);
    Calls srv2(Session("SRV2"), key_);
    struct Case {
        reInformation type;
        const char* renamed;
        const char* seenAtSrv2;
    };
    for (const Case& c : std::vector<Case>{{reRoles, "Norte Uno", "Norte"}, {reAll, "Norte Dos", "Norte Dos"}}) {
        Database().Execute(std::string("UPDATE Empresa SET NombreEmpresa = '") + c.renamed + "' WHERE IdEmpresa = 1");
        const Variant value = srv1.Refresh(c.type, ana);
        EXPECT_TRUE(value.isEmpty()) << c.renamed << ": " << NativeMessage(value);
        EXPECT_EQ(srv1.CompanyName(ana), c.renamed);
        EXPECT_EQ(srv2.CompanyName(luis), c.seenAtSrv2);
    }
}

// A server that answers the reload with an error ends the walk and fails the call; the servers
// reached before it keep what they reloaded.
TEST_P(SessionEndToEnd, AServerAnsweringTheReloadWithAnErrorFailsTheWalk)
{
    AddServer("BROKEN").data->refreshFailure = "recarga fallida en BROKEN";
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-1");
    const std::string luis = AddSession("SRV2", 1, "luis", "Norte", "CAJA-2");
    Database().Execute("UPDATE Empresa SET NombreEmpresa = 'Norte Nueva' WHERE IdEmpresa = 1");
    Calls srv1(Session("SRV1"), key_);
    const Variant value = srv1.Refresh(reAll, ana);

    EXPECT_NE(Code(value), 0);
    EXPECT_EQ(NativeMessage(value), "recarga fallida en BROKEN");
    EXPECT_EQ(Calls(Session("SRV2"), key_).CompanyName(luis), "Norte Nueva");   // reached before BROKEN
}

// An untrusted caller reloads nothing, anywhere.
TEST_P(SessionEndToEnd, AnUntrustedRefreshReloadsNothing)
{
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-1");
    const std::string luis = AddSession("SRV2", 1, "luis", "Norte", "CAJA-2");
    Database().Execute("UPDATE Empresa SET NombreEmpresa = 'Norte Nueva' WHERE IdEmpresa = 1");
    Calls srv1(Session("SRV1"), key_);

    EXPECT_EQ(Code(srv1.Refresh(reAll, ana, Untrusted("DOMINIO\\intruso"))), 1418);
    EXPECT_EQ(Code(srv1.RefreshSimple(reAll, Untrusted("DOMINIO\\intruso"))), 1418);
    EXPECT_EQ(srv1.CompanyName(ana), "Norte");
    EXPECT_EQ(Calls(Session("SRV2"), key_).CompanyName(luis), "Norte");
}

KV_SESSION_BACKENDS(SessionEndToEnd);

} // namespace
} // namespace kv::objects::testing
