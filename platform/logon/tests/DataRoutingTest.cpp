// The wrapper's five data operations: each reaches the application server of the component that
// serves it, over a real socket, with the session's client descriptor first; the connection lives
// for the one call only.

#include "platform/app/TKvApplication.h"
#include "platform/log/TLogFile.h"
#include "platform/logon/LogOnMethods.h"
#include "platform/logon/TLogOnWrapper.h"
#include "platform/logon/tests/ScriptedDispatch.h"
#include "platform/socket/tests/BlockServer.h"
#include "runtime/com/ComClassRegistry.h"
#include "runtime/com/DispatchTable.h"
#include "runtime/core/Exceptions.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace kv::logon {
namespace {

using testing::scripted;
using testing::ScriptedDispatch;

const Guid kDataClass = Guid::parse("{5A1D2E30-4444-4C6B-9E0A-00A0C91E6BF1}");
constexpr const char* kDescriptor = "DESC-7f3a-secreto";

// What the application server received: the call's name and its arguments, read through
// references, with whether each came by reference.
struct RemoteCall {
    std::string name;
    std::vector<Variant> args;
    std::vector<bool> byRef;
};

struct RemoteLog {
    std::mutex mutex;
    std::vector<RemoteCall> calls;
};
RemoteLog remoteLog;

// The application server of the tests: each call is recorded, its by-reference arguments get
// "<name>:<index>" written into them, and it answers "<name> hecho". A process named "Falla"
// makes Execute fail.
class DataServer : public DispatchObject, public Object {
public:
    std::string className() const override { return "DataServer"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override
    {
        static const DispatchTableOf<DataServer> table = DispatchTableOf<DataServer>("Test.Data")
                                                             .method(1, "GetData", 3, recorded("GetData"))
                                                             .method(2, "GetDataPageXML", 3, recorded("GetDataPageXML"))
                                                             .method(3, "GetDataPage", 7, recorded("GetDataPage"))
                                                             .method(4, "Apply", 5, recorded("Apply"))
                                                             .method(5, "Execute", 4, recorded("Execute"));
        return table;
    }

private:
    static std::function<Variant(DataServer&, const DispatchArgs&)> recorded(std::string name)
    {
        return [name](DataServer&, const DispatchArgs& args) -> Variant {
            RemoteCall call{name, {}, {}};
            for (std::size_t i = 0; i < args.count(); ++i) {
                call.args.push_back(args[i]);
                call.byRef.push_back(args.isByRef(i));
            }
            {
                std::lock_guard lock(remoteLog.mutex);
                remoteLog.calls.push_back(call);
            }
            if (name == "Execute" && args.get<std::string>(1) == "Falla") throw EOleSysError("Proceso rechazado", 1);
            for (std::size_t i = 0; i < args.count(); ++i)
                if (args.isByRef(i)) args.setOut(i, Variant(name + ":" + std::to_string(i)));
            return Variant(name + " hecho");
        };
    }
};

std::vector<Variant> routedWire(std::vector<Variant> natural) { return {natural.rbegin(), natural.rend()}; }

class DataRouting : public ::testing::Test {
protected:
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    kv::testing::BlockServer server{{}, {}, [](const Guid& clsid) -> std::shared_ptr<IDispatchObj> {
                                    return clsid == kDataClass ? std::make_shared<DataServer>() : nullptr;
                                }};
    std::shared_ptr<ScriptedDispatch> inner = scripted("TalvoCli.LogOn");
    std::shared_ptr<ScriptedDispatch> company = scripted("Company");
    std::shared_ptr<ScriptedDispatch> context = scripted("Context");
    std::shared_ptr<ScriptedDispatch> current = scripted("Current");
    std::shared_ptr<ScriptedDispatch> list = scripted("DataList");
    std::shared_ptr<ScriptedDispatch> provider = scripted("Provider");
    std::string refreshAnswer = "si";   // ServerGuidOf in the refresh mode
    Variant held;                        // what the data list finds

    void SetUp() override
    {
        ComClass data{kDataClass, "Test.Data", "Test.Data", std::nullopt, "Neutral", true, {}};
        ComClassRegistry::writeRegistration(data, "/opt/test.so");
        {
            std::lock_guard lock(remoteLog.mutex);
            remoteLog.calls.clear();
        }
        inner->answer(method::GetServerName, Variant("127.0.0.1"))
            .answer(method::ConnectionType, Variant(2))
            .answer(method::InternetTimeOut, Variant(2000))
            .answer(method::Port, Variant(server.port()))
            .answer(method::ServerNameOf, Variant("Test.Data"))
            .answer(method::GetCompany, Variant::dispatch(company))
            .answer(method::CurrentData, Variant::dispatch(context))
            .on(method::ServerGuidOf, [this](const DispatchArgs& args) {
                if (args.get<std::int32_t>(1) == 2) return Variant(refreshAnswer);
                const std::string component = args.get<std::string>(0);
                if (component == "SinGuid") return Variant(" \t ");
                return Variant(kDataClass.toString());
            });
        company->answer(company_method::ClientDescriptor, Variant(kDescriptor));
        context->answer(data_context_method::CurrentData, Variant::dispatch(current))
            .answer(data_context_method::DataObjects, Variant::dispatch(list));
        current->answer(current_data_method::ComponentName, Variant("Pedidos"));
        list->on(data_list_method::Find, [this](const DispatchArgs&) { return held; })
            .answer(data_list_method::Remove, Variant())
            .answer(data_list_method::Clear, Variant());
        provider->named("Refresh", 1).answer(1, Variant());
    }

    std::vector<RemoteCall> remoteCalls()
    {
        std::lock_guard lock(remoteLog.mutex);
        return remoteLog.calls;
    }

    // The (component, mode) pairs the wrapper asked ServerGuidOf.
    std::vector<std::pair<std::string, std::int32_t>> guidQuestions()
    {
        std::vector<std::pair<std::string, std::int32_t>> asked;
        for (const auto& call : inner->calls())
            if (call.id == method::ServerGuidOf) asked.emplace_back(call.args[0].toString(), call.args[1].toInt32());
        return asked;
    }
};

std::string request(const std::string& component)
{
    return "<?xml version=\"1.0\"?><GetData LogicalComponentName=\"" + component +
           "\" CompressResult=\"\"><Filter><Conditions></Conditions></Filter></GetData>";
}

// Each operation: the component that serves it and the mode it is resolved in, the application
// server's call with the descriptor first, the caller's outputs filled through by-reference
// arguments, the server's answer as the result; the connection gone afterwards.
TEST_F(DataRouting, OperationsReachTheApplicationServerOfTheirComponent)
{
    struct Case {
        DispId id;
        std::vector<Variant> args;        // natural order; outputs by reference to `outs`
        std::string component;
        std::int32_t mode;
        std::string remote;
        std::vector<bool> remoteByRef;    // after the descriptor
        std::vector<std::string> outs;    // what the caller's outputs hold afterwards
    };
    Variant o1, o2, o3;
    const std::string xml = request("Clientes\\Sucursal");
    const std::vector<Case> cases{
        {method::GetData, {Variant(xml), Variant::reference(o1)}, "Clientes", 0, "GetData", {false, true},
         {"GetData:2"}},
        {method::GetDataPageXML, {Variant::reference(o1), Variant::reference(o2)}, "Clientes", 0, "GetDataPageXML",
         {true, true}, {"GetDataPageXML:1", "GetDataPageXML:2"}},
        {method::GetDataPageEx,
         {Variant("Articulos\\Lista"), Variant::reference(o1), Variant::reference(o2), Variant(5), Variant("p4"),
          Variant("p5")},
         "Articulos", 0, "GetDataPage", {false, true, true, true, true, true}, {"GetDataPage:2", "GetDataPage:3"}},
        {method::Apply, {Variant("Pedidos"), Variant("delta"), Variant(1), Variant::reference(o1)}, "APPLYCOORDINATOR",
         1, "Apply", {false, true, true, true}, {"Apply:4"}},
        {method::Execute, {Variant("Proceso\\Paso"), Variant("parametros"), Variant::reference(o1)}, "Proceso", 3,
         "Execute", {false, true, true}, {"Execute:3"}},
    };
    int connections = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        inner = scripted("TalvoCli.LogOn");
        SetUp();
        o1 = Variant(xml);
        o2 = Variant(xml);
        auto args = routedWire(c.args);
        std::vector<Variant> sent;
        for (const Variant& arg : c.args) sent.push_back(arg.deref());
        Variant result;
        ExcepInfo excep;
        TLogOnWrapper wrapper(inner);
        ASSERT_EQ(wrapper.Invoke(c.id, DISPATCH_METHOD, args, &result, &excep), S_OK) << excep.description;
        EXPECT_EQ(result, Variant(c.remote + " hecho"));
        ASSERT_FALSE(guidQuestions().empty());
        EXPECT_EQ(guidQuestions().front(), std::make_pair(c.component, c.mode));

        const auto calls = remoteCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, c.remote);
        ASSERT_EQ(calls[0].args.size(), c.remoteByRef.size() + 1);
        EXPECT_EQ(calls[0].args[0], Variant(kDescriptor));
        EXPECT_FALSE(calls[0].byRef[0]);
        for (std::size_t i = 0; i < c.remoteByRef.size(); ++i) {
            EXPECT_EQ(calls[0].byRef[i + 1], c.remoteByRef[i]) << "argument " << i;
            // Values reach the server as the caller passed them (the request text whole).
            if (i < sent.size()) {
                EXPECT_EQ(calls[0].args[i + 1], sent[i]) << "argument " << i;
            }
        }
        std::vector<Variant> outs{o1, o2};
        for (std::size_t i = 0; i < c.outs.size(); ++i) EXPECT_EQ(outs[i], Variant(c.outs[i])) << "output " << i;

        // The probe's connection and the call's own are both closed.
        connections += 2;
        EXPECT_TRUE(server.waitConnectionsEnded(connections));
    }
}

// Without the coordinator, Apply goes to the component of the current data.
TEST_F(DataRouting, ApplyWithoutTheCoordinatorGoesToTheCurrentData)
{
    TLogOnWrapper wrapper(inner);
    Variant errors;
    auto args = routedWire({Variant("Pedidos"), Variant("delta"), Variant(0), Variant::reference(errors)});
    ASSERT_EQ(wrapper.Invoke(method::Apply, DISPATCH_METHOD, args, nullptr, nullptr), S_OK);
    EXPECT_EQ(guidQuestions().front(), std::make_pair(std::string("Pedidos"), 1));
    EXPECT_EQ(current->ids(), std::vector<DispId>{current_data_method::ComponentName});
}

// After a write, the data list is refreshed: a non-empty answer in the refresh mode refreshes the
// component's data object (when the list holds one) and removes it; an empty one clears the list.
// Reads refresh nothing.
TEST_F(DataRouting, WritesRefreshTheProviderReadsDoNot)
{
    struct Case { std::string answer; bool holds; std::vector<DispId> listCalls; int refreshed; };
    for (const Case& c : {Case{"si", true, {data_list_method::Find, data_list_method::Remove}, 1},
                          Case{"si", false, {data_list_method::Find, data_list_method::Remove}, 0},
                          Case{"", true, {data_list_method::Clear}, 0}}) {
        SCOPED_TRACE(c.answer + (c.holds ? " held" : " none"));
        list = scripted("DataList");
        provider = scripted("Provider");
        inner = scripted("TalvoCli.LogOn");
        SetUp();
        refreshAnswer = c.answer;
        held = c.holds ? Variant::dispatch(provider) : Variant();
        TLogOnWrapper wrapper(inner);
        Variant owner;
        auto args = routedWire({Variant("Proceso"), Variant(), Variant::reference(owner)});
        ASSERT_EQ(wrapper.Invoke(method::Execute, DISPATCH_METHOD, args, nullptr, nullptr), S_OK);
        EXPECT_EQ(list->ids(), c.listCalls);
        if (c.listCalls.front() == data_list_method::Find) {
            EXPECT_EQ(list->calls()[0].args[0], Variant("Proceso"));
        }
        EXPECT_EQ(provider->count(1), c.refreshed);
        EXPECT_EQ(guidQuestions().back(), std::make_pair(std::string("Proceso"), 2));
    }

    list = scripted("DataList");
    inner = scripted("TalvoCli.LogOn");
    SetUp();
    TLogOnWrapper wrapper(inner);
    Variant param;
    auto args = routedWire({Variant(request("Clientes")), Variant::reference(param)});
    ASSERT_EQ(wrapper.Invoke(method::GetData, DISPATCH_METHOD, args, nullptr, nullptr), S_OK);
    EXPECT_EQ(guidQuestions().size(), 1u);
    EXPECT_TRUE(list->calls().empty());
}

// A failure becomes the operation's own text, reading or writing, and no connection stays open.
TEST_F(DataRouting, FailuresCarryTheOperationsTextAndFreeTheConnection)
{
    struct Case { DispId id; std::vector<Variant> args; std::string message; int connections; };
    Variant out;
    const std::vector<Case> cases{
        {method::GetData, {Variant(request("SinGuid\\x")), Variant::reference(out)},
         "Se produjo una excepción durante la obtención de datos (ServerGUID no encontrado para el componente: SinGuid)",
         0},
        {method::GetDataPageEx,
         {Variant("SinGuid"), Variant::reference(out), Variant::reference(out), Variant(0), Variant(), Variant()},
         "Se produjo una excepción durante la obtención de datos (ServerGUID no encontrado para el componente: SinGuid)",
         0},
        {method::Execute, {Variant("SinGuid"), Variant(), Variant::reference(out)},
         "Se produjo una excepción durante la grabación de datos (ServerGUID no encontrado para el componente: SinGuid)",
         0},
        {method::Execute, {Variant("Falla"), Variant(), Variant::reference(out)},
         "Se produjo una excepción durante la grabación de datos (Proceso rechazado)", 2},
        {method::GetData, {Variant("<GetData"), Variant::reference(out)}, "", 0},
    };
    int connections = 0;
    TLogOnWrapper wrapper(inner);
    for (const Case& c : cases) {
        auto args = routedWire(c.args);
        ExcepInfo excep;
        EXPECT_EQ(wrapper.Invoke(c.id, DISPATCH_METHOD, args, nullptr, &excep), DISP_E_EXCEPTION);
        if (c.message.empty()) {   // a damaged request: the parser's word inside the reading text
            EXPECT_EQ(excep.description.rfind("Se produjo una excepción durante la obtención de datos (", 0), 0u)
                << excep.description;
        } else {
            EXPECT_EQ(excep.description, c.message);
        }
        connections += c.connections;
    }
    EXPECT_TRUE(server.waitConnectionsEnded(connections));
    // The one call that reached the server did not refresh anything.
    EXPECT_TRUE(list->calls().empty());
    EXPECT_EQ(remoteCalls().size(), 1u);
}

// The client descriptor is asked for until the log-on server has one, then kept.
TEST_F(DataRouting, TheClientDescriptorIsKeptOnceGiven)
{
    inner->answer(method::GetCompany, Variant());
    TLogOnWrapper wrapper(inner);
    EXPECT_EQ(wrapper.ClientDescriptor(), "");
    inner->answer(method::GetCompany, Variant::dispatch(company));
    EXPECT_EQ(wrapper.ClientDescriptor(), kDescriptor);
    EXPECT_EQ(wrapper.ClientDescriptor(), kDescriptor);
    EXPECT_EQ(inner->count(method::GetCompany), 2);
    EXPECT_EQ(company->count(company_method::ClientDescriptor), 1);
}

// Each operation opens and closes its lines under its own name (INICIO, then SALIDA once the
// connection is gone, also when it failed); a failure is logged under that name after it; the
// client descriptor never reaches the log.
TEST_F(DataRouting, TheLogNamesTheOperationsButNeverTheDescriptor)
{
    // The text log takes errors and the opening and closing lines (level bits 1 and 2).
    const std::filesystem::path common = TKvApplication::GetCommonDataFolder("");
    std::filesystem::create_directories(common);
    std::ofstream(common / "Log.Ini", std::ios::binary)
        << "[GLOBAL]\r\nArchivo_Texto_Nivel=3\r\nArchivo_Texto_Directorio=" << (root.path() / "Logs").string()
        << "/\r\n";
    TLogFile log;   // reads its settings under this test's root
    TLogOnWrapper wrapper(inner);
    wrapper.SetLogFile(&log);
    Variant out;
    auto good = routedWire({Variant(request("Clientes")), Variant::reference(out)});
    auto bad = routedWire({Variant("Falla"), Variant(), Variant::reference(out)});
    ASSERT_EQ(wrapper.Invoke(method::GetData, DISPATCH_METHOD, good, nullptr, nullptr), S_OK);
    ASSERT_EQ(wrapper.Invoke(method::Execute, DISPATCH_METHOD, bad, nullptr, nullptr), DISP_E_EXCEPTION);

    std::string logged;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".log") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        logged += std::string(std::istreambuf_iterator<char>(file), {});
    }
    EXPECT_NE(logged.find("| #EXCEP | TLogOnWrapper.Execute(Excepción: EOleException - Proceso rechazado)"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find(kDescriptor), std::string::npos);

    // The wrapper's own lines, without their time stamps, in the order written.
    std::vector<std::string> own;
    std::istringstream lines(logged);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto tag = line.find(" | ");
        if (tag != std::string::npos && line.find("TLogOnWrapper.") != std::string::npos)
            own.push_back(line.substr(tag + 3));
    }
    EXPECT_EQ(own, (std::vector<std::string>{
                       "INICIO | TLogOnWrapper.GetData",
                       "SALIDA | TLogOnWrapper.GetData",
                       "INICIO | TLogOnWrapper.Execute",
                       "SALIDA | TLogOnWrapper.Execute",
                       "#EXCEP | TLogOnWrapper.Execute(Excepción: EOleException - Proceso rechazado)",
                   }))
        << logged;
}

} // namespace
} // namespace kv::logon
