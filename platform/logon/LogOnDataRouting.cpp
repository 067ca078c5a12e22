// The wrapper's five own data operations: each resolves the component that serves the request,
// connects to that component's application server for this one call, makes the late-bound call
// there with the session's client descriptor first, and lets the connection go on every path.

#include "platform/log/TLogFile.h"
#include "platform/logon/LateCalls.h"
#include "platform/logon/LogOnMethods.h"
#include "platform/logon/TLogOnWrapper.h"
#include "platform/socket/TComponentConnectionBR.h"
#include "platform/xmldata/TXMLGetData.h"
#include "platform/xmldata/TXMLGetDataPage.h"
#include "runtime/core/Exceptions.h"

#include <functional>
#include <vector>

namespace kv::logon {

namespace {

constexpr std::string_view kReading = "Se produjo una excepción durante la obtención de datos (";
constexpr std::string_view kWriting = "Se produjo una excepción durante la grabación de datos (";
constexpr std::string_view kNoServerGuid = "ServerGUID no encontrado para el componente: ";
constexpr std::string_view kCoordinator = "APPLYCOORDINATOR";
// The mode of ServerGuidOf whose answer decides how RefreshProvider refreshes.
constexpr std::int32_t kRefreshMode = 2;

// The argument at natural index `i` of a call whose arguments are in the wire's order.
Variant& slot(std::span<Variant> wire, std::size_t i) { return wire[wire.size() - 1 - i]; }
Variant valueOf(std::span<Variant> wire, std::size_t i) { return slot(wire, i).deref(); }
// An argument handed on by reference: the caller's own storage when the caller passed it by
// reference, else the call's copy (what the server stores there goes nowhere).
Variant referenceTo(std::span<Variant> wire, std::size_t i)
{
    Variant& argument = slot(wire, i);
    return argument.isByRef() ? argument : Variant::reference(argument);
}

std::string beforeBackslash(std::string name)
{
    if (const auto cut = name.find('\\'); cut != std::string::npos) name.resize(cut);
    return name;
}

template <class Request> std::string requestComponent(const Variant& request)
{
    Request document;
    document.LoadXML(TextOf(request));
    return beforeBackslash(document.LogicalComponentName());
}

bool blank(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

TConnectionTypeBr connectionType(std::int32_t value)
{
    if (value < ctDCOM || value > ctSocket) throw Exception("Tipo de conexión desconocido: " + std::to_string(value));
    return static_cast<TConnectionTypeBr>(value);
}

// The connection of one operation: disconnected, then the operation's closing line written,
// whatever happened.
struct OperationScope {
    TLogFile& log;
    std::string text;
    TComponentConnectionBR connection;

    ~OperationScope()
    {
        try {
            connection.SetConnected(false);
        } catch (...) {
        }
        log.WriteLog(ltDown, text);
    }
};

} // namespace

Variant TLogOnWrapper::ownOperation(const LogOnMethod& row, std::span<Variant> args)
{
    switch (row.number) {
    case method::GetData: return GetData(args);
    case method::Apply: return Apply(args);
    case method::GetDataPageEx: return GetDataPageEx(args);
    case method::GetDataPageXML: return GetDataPageXML(args);
    case method::Execute: return Execute(args);
    default: throw Exception("Not a data operation: " + std::to_string(row.number));
    }
}

// (Request, var Param)
Variant TLogOnWrapper::GetData(std::span<Variant> args)
{
    const Variant request = valueOf(args, 0);
    return routed({"GetData", false, [&] { return requestComponent<TXMLGetData>(request); }, 0, "GetData",
                   {request, referenceTo(args, 1)}, false});
}

// (var Request, var Param)
Variant TLogOnWrapper::GetDataPageXML(std::span<Variant> args)
{
    const Variant request = valueOf(args, 0);
    return routed({"GetDataPageXML", false, [&] { return requestComponent<TXMLGetDataPage>(request); }, 0,
                   "GetDataPageXML", {referenceTo(args, 0), referenceTo(args, 1)}, false});
}

// (Component, var P1, var P2, P3, P4, P5); the server takes every one after the first by reference.
Variant TLogOnWrapper::GetDataPageEx(std::span<Variant> args)
{
    const Variant component = valueOf(args, 0);
    std::vector<Variant> remote{component};
    for (std::size_t i = 1; i < 6; ++i) remote.push_back(referenceTo(args, i));
    return routed({"GetDataPageEx", false, [&] { return beforeBackslash(TextOf(component)); }, 0, "GetDataPage",
                   std::move(remote), false});
}

// (Name, Delta, UseCoordinator, var Errors)
Variant TLogOnWrapper::Apply(std::span<Variant> args)
{
    return routed({"Apply", true,
                   [&] { return valueOf(args, 2).toInt32() != 0 ? std::string(kCoordinator) : currentComponentName(); },
                   1, "Apply",
                   {valueOf(args, 0), referenceTo(args, 1), referenceTo(args, 2), referenceTo(args, 3)}, true});
}

// (Process, Params, var OwnerData); the server gets the whole process text.
Variant TLogOnWrapper::Execute(std::span<Variant> args)
{
    const Variant process = valueOf(args, 0);
    return routed({"Execute", true, [&] { return beforeBackslash(TextOf(process)); }, 3, "Execute",
                   {process, referenceTo(args, 1), referenceTo(args, 2)}, true});
}

Variant TLogOnWrapper::routed(const RoutedCall& call)
{
    const std::string text = "TLogOnWrapper." + std::string(call.operation);
    TLogFile& log = log_ ? *log_ : LogFile();
    log.WriteLog(ltStart, text);
    try {
        OperationScope scope{log, text, {}};
        const std::string component = call.component();
        ConfigureConnection(scope.connection, component, call.mode);
        std::vector<Variant> remote{Variant(ClientDescriptor())};
        remote.insert(remote.end(), call.arguments.begin(), call.arguments.end());
        const auto server = DispatchOf(scope.connection.AppServer());
        if (!server) throw Exception("El servidor de aplicaciones no entregó su objeto: " + component);
        Variant answer = invokeByName(*server, call.remoteName, DISPATCH_METHOD, remote);
        if (call.refresh) RefreshProvider(component);
        return answer;
    } catch (const std::exception& e) {
        log.WriteException(ltFail, text, e);
        throw Exception(std::string(call.writing ? kWriting : kReading) + e.what() + ")");
    }
}

void TLogOnWrapper::ConfigureConnection(TComponentConnectionBR& connection, const std::string& componentName,
                                        std::int32_t mode)
{
    connection.SetConnected(false);
    connection.SetComputerName(TextOf(innerCall(method::GetServerName)));
    connection.SetConnectionType(connectionType(innerCall(method::ConnectionType).toInt32()));
    connection.SetInternetTimeOut(innerCall(method::InternetTimeOut).toInt32());
    connection.SetPort(innerCall(method::Port).toInt32());
    const std::string serverGuid = TextOf(innerCall(method::ServerGuidOf, {Variant(componentName), Variant(mode)}));
    if (blank(serverGuid)) throw Exception(std::string(kNoServerGuid) + componentName);
    connection.SetServerGUID(serverGuid);
    connection.SetServerName(TextOf(innerCall(method::ServerNameOf, {Variant(serverGuid)})));
    connection.ConnectWithProbe(connection.InternetTimeOut());
}

std::shared_ptr<IDispatchObj> TLogOnWrapper::dataContext()
{
    const auto context = DispatchOf(innerCall(method::CurrentData));
    if (!context) throw Exception("El servidor de logueo no entregó el contexto de datos");
    return context;
}

std::string TLogOnWrapper::currentComponentName()
{
    const auto current = DispatchOf(CallById(*dataContext(), data_context_method::CurrentData));
    if (!current) throw Exception("El servidor de logueo no entregó los datos actuales");
    return TextOf(CallById(*current, current_data_method::ComponentName));
}

void TLogOnWrapper::RefreshProvider(const std::string& componentName)
{
    const Variant name(componentName);
    const std::string answer = TextOf(innerCall(method::ServerGuidOf, {name, Variant(kRefreshMode)}));
    const auto list = DispatchOf(CallById(*dataContext(), data_context_method::DataObjects));
    if (!list) throw Exception("El servidor de logueo no entregó la lista de datos");
    if (answer.empty()) {
        CallById(*list, data_list_method::Clear);
        return;
    }
    const Variant held = CallById(*list, data_list_method::Find, {name});
    if (!held.isEmpty()) {
        const auto data = DispatchOf(held);
        if (!data) throw Exception("El objeto de datos no admite Refresh: " + componentName);
        invokeByName(*data, "Refresh", DISPATCH_METHOD);
    }
    CallById(*list, data_list_method::Remove, {name});
}

} // namespace kv::logon
