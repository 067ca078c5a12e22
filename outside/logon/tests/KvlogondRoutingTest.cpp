// kvlogond's answers for the data routing of the log-on server wrapper, and the whole road of the
// wrapper's Execute: kvlogond resolves the component "ADM_PROC" to kvadmprocd, which checks the
// descriptor with vostreld and answers the installed hot fixes.

#include "outside/logon/tests/KvlogondFixture.h"
#include "platform/logon/LateCalls.h"
#include "platform/logon/LogOnMethods.h"
#include "platform/logon/TLogOnWrapper.h"
#include "platform/result/TVarResult.h"
#include "platform/socket/TComponentConnectionBR.h"
#include "runtime/com/ComErrors.h"

#include <gtest/gtest.h>

namespace kv::logond {
namespace {

// The class id that the [Components] line written in SetUp pairs with ADM_PROC; ServerGuidOf must
// answer it for the component, and ServerNameOf must map it back to kAdmProcProgId.
constexpr const char* kAdmProcClsid = "{BDE484FB-4354-4FFD-98FA-4A3387EA4A38}";
constexpr const char* kAdmProcProgId = "KvAdmProc.Procesos";
// The component comes before the backslash and the process after it; the wrapper's Execute routes
// on the component, so "VENTAS\\CIERRE", which has no [Components] line, is refused by that name.
constexpr const char* kHotFixProcess = "ADM_PROC\\HOTFIX_INSTALADOS_EXECUTE";

// The installation and kvadmprocd are static, started once and shared by every test of the suite,
// while SetUp gives each test a kvlogond of its own whose AppServer line points at kvadmprocd's
// socket.
class KvlogondRouting : public ::testing::Test {
protected:
    // Made by the first test, so that a failure to start fails a test rather than skipping them all.
    static void StartServers()
    {
        installation_ = new Installation();
        const fs::path folder = installation_->Root() / "admproc";
        fs::create_directories(folder);
        // kvadmprocd joins the same session server as kvlogond, so it can check descriptors with
        // vostreld.
        admproc_ = new demo::ChildProcess(
            {KV_ADMPROCD, "--socket", (folder / "admproc.sock").string(), "--folder", KV_ADMPROC_DEMO,
             "--session-socket", installation_->SessionSocket()},
            folder / "kvadmprocd");
        // The captured socket path is kept as printed; GetServerName and method 44 are compared
        // against this exact text.
        admprocSocket_ = admproc_->WaitForOutput(std::regex("kvadmprocd: listening on (.*)"), 30s);
    }
    // Runs once after the suite's last test; kvadmprocd is deleted before the installation, so it
    // stops while its session server and root folder still exist.
    static void TearDownTestSuite()
    {
        delete admproc_;
        delete installation_;
    }

    void SetUp() override
    {
        // A null admproc_ means the servers have not been started yet, so only the first SetUp
        // starts them.
        if (!admproc_) StartServers();
        // AppServerTimeOut=3000 is the value InternetTimeOut must answer, and the [Components]
        // line gives ADM_PROC as class id then ProgID.
        daemon_ = std::make_unique<Daemon>(installation_->Root(), installation_->SessionSocket(), "logon",
                                           "AppServer=" + admprocSocket_ + "\r\nAppServerTimeOut=3000\r\n" +
                                               "[Components]\r\nADM_PROC=" + kAdmProcClsid + "," + kAdmProcProgId +
                                               "\r\n");
    }

    static Installation* installation_;
    static demo::ChildProcess* admproc_;
    static std::string admprocSocket_;
    std::unique_ptr<Daemon> daemon_;
};

Installation* KvlogondRouting::installation_ = nullptr;
demo::ChildProcess* KvlogondRouting::admproc_ = nullptr;
std::string KvlogondRouting::admprocSocket_;

TEST_F(KvlogondRouting, AnswersWhereAComponentsServerIs)
{
    const auto server = logon::CoLogOn(daemon_->Socket());
    namespace m = logon::method;
    struct Case { DispId method; std::vector<Variant> args; Variant answer; };
    // The cases show that the component lookup ignores case ("adm_proc"), and that an unknown
    // component or class id gets an empty text rather than an error.
    const std::vector<Case> cases{
        {m::ConnectionType, {}, Variant(std::int32_t(ctSocket))},
        {m::InternetTimeOut, {}, Variant(std::int32_t(3000))},
        {m::Port, {}, Variant(std::int32_t(211))},
        {m::ServerGuidOf, {Variant("ADM_PROC"), Variant(std::int32_t(3))}, Variant(kAdmProcClsid)},
        {m::ServerGuidOf, {Variant("adm_proc"), Variant(std::int32_t(2))}, Variant(kAdmProcClsid)},
        {m::ServerGuidOf, {Variant("VENTAS"), Variant(std::int32_t(0))}, Variant("")},
        {m::ServerNameOf, {Variant(kAdmProcClsid)}, Variant(kAdmProcProgId)},
        {m::ServerNameOf, {Variant("{00000000-0000-0000-0000-000000000001}")}, Variant("")},
    };
    // CallById takes its arguments as a braced list, so the call is chosen by argument count;
    // two-argument cases fall to the default branch.
    for (const Case& c : cases) {
        Variant answer;
        switch (c.args.size()) {
        case 0: answer = logon::CallById(*server, c.method); break;
        case 1: answer = logon::CallById(*server, c.method, {c.args[0]}); break;
        default: answer = logon::CallById(*server, c.method, {c.args[0], c.args[1]}); break;
        }
        // Compared through VarToStr, so the check is on the text of each answer rather than on its
        // variant type.
        EXPECT_EQ(VarToStr(answer), VarToStr(c.answer)) << "method " << c.method;
    }
    // The computer is the configured application server, even before anyone signs on.
    EXPECT_EQ(logon::TextOf(logon::CallById(*server, m::GetServerName)), admprocSocket_);
    // The client's three connection groups: the first names that server; there is no second or third.
    EXPECT_EQ(logon::TextOf(logon::CallById(*server, 44)), admprocSocket_);
    for (const DispId name : {47, 50})
        EXPECT_EQ(logon::TextOf(logon::CallById(*server, name)), "") << "method " << name;
    for (const DispId value : {48, 49, 51, 52, 71, 72})
        EXPECT_EQ(logon::CallById(*server, value).toInt32(), 0) << "method " << value;
    // The current-data context holds no data objects: nothing to find, nothing to drop.
    const auto context = logon::DispatchOf(logon::CallById(*server, m::CurrentData));
    ASSERT_TRUE(context);
    // Each dispatch object is checked before use, so a missing one fails the test by an assertion
    // instead of a null dereference.
    const auto list = logon::DispatchOf(logon::CallById(*context, logon::data_context_method::DataObjects));
    ASSERT_TRUE(list);
    EXPECT_TRUE(logon::CallById(*list, logon::data_list_method::Find, {Variant("ADM_PROC")}).isEmpty());
    const auto current = logon::DispatchOf(logon::CallById(*context, logon::data_context_method::CurrentData));
    ASSERT_TRUE(current);
    EXPECT_EQ(logon::TextOf(logon::CallById(*current, logon::current_data_method::ComponentName)), "");
}

// The launcher's way: the wrapper over kvlogond, signed on, runs the process on the component's server.
TEST_F(KvlogondRouting, TheWrappersExecuteReachesTheAdministrationServer)
{
    // The wrapper is shared: DispatchLogOn signs on through it, and Execute is then called on that
    // same wrapper, so the process runs in the signed-on session.
    const auto wrapper = std::make_shared<logon::TLogOnWrapper>(logon::CoLogOn(daemon_->Socket()));
    logon::DispatchLogOn session(wrapper);
    std::string message;
    ASSERT_TRUE(session.LogOn(kInstallation, false, "ana", "demo", kPacifico, "Prueba", 0, 0, 0, message)) << message;

    Variant ownerData;
    // Arguments are the process name, empty parameters, and ownerData by reference, which receives
    // the process's text answer.
    const Variant result =
        logon::CallById(*wrapper, logon::method::Execute, {Variant(kHotFixProcess), Variant(""), Variant::reference(ownerData)});
    EXPECT_FALSE(IsFailedVResult(result)) << TVarResult::VResultToVarResult(result)->Message;
    const std::string text = logon::TextOf(ownerData);
    EXPECT_NE(text.find("HF-0012  03/02/2026  Redondeo del IVA con descuento"), std::string::npos) << text;

    // A component with no server ends in an exception out of CallById, not in a failed result;
    // reaching ADD_FAILURE means the call returned.
    try {
        logon::CallById(*wrapper, logon::method::Execute, {Variant("VENTAS\\CIERRE"), Variant(""), Variant::reference(ownerData)});
        ADD_FAILURE() << "a component without a server was run";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ServerGUID no encontrado para el componente: VENTAS"), std::string::npos)
            << e.what();
    }
    // Ends the wrapper's link to kvlogond.
    wrapper->Close();
}

// A descriptor the session server does not know gets no list, whoever connects.
TEST_F(KvlogondRouting, TheAdministrationServerRefusesAnUnknownDescriptor)
{
    // Connects straight to kvadmprocd without kvlogond, with the connection type and class id set
    // by hand, so the descriptor is whatever the test passes.
    TComponentConnectionBR connection;
    connection.SetComputerName(admprocSocket_);
    connection.SetConnectionType(ctSocket);
    connection.SetServerGUID(kAdmProcClsid);
    connection.ConnectWithProbe(5000);
    auto server = connection.AppServer().objectAs<IDispatchObj>();
    ASSERT_TRUE(server);
    DispId id = 0;
    ASSERT_EQ(server->GetIDsOfNames("Execute", id), S_OK);
    Variant params{std::string()}, ownerData, result;
    // ownerData and params go by reference ahead of the process name, followed by a client
    // descriptor the session server does not know.
    std::vector<Variant> args{Variant::reference(ownerData), Variant::reference(params), Variant(kHotFixProcess),
                              Variant("DEMO01/001DEMOSRV             FALSO               FALSO               ")};
    ExcepInfo excep;
    ASSERT_EQ(server->Invoke(id, DISPATCH_METHOD, args, &result, &excep), S_OK) << excep.description;
    // The refusal comes back as a failed result inside an S_OK Invoke, and ownerData must stay
    // empty.
    ASSERT_TRUE(IsFailedVResult(result));
    EXPECT_EQ(TVarResult::VResultToVarResult(result)->Message.rfind("Descriptor de cliente inválido", 0), 0u)
        << TVarResult::VResultToVarResult(result)->Message;
    EXPECT_TRUE(ownerData.isEmpty());
}

} // namespace
} // namespace kv::logond
