// The log-on server's late-binding face: the method numbers of LogOnMethods.h and the names of
// ILogOn.h, arguments in ILogOn.h's order, outputs by reference.

#include "outside/logon/TLogOnServer.h"

#include "platform/logon/LogOnMethods.h"

namespace kv::logond {

namespace {

using Table = DispatchTableOf<TLogOnServer>;

// Writes the message back only when the caller passed that argument and passed it by reference;
// with a shorter argument list or a message passed by value, the text is dropped and the call's
// result still stands.
void setMessage(const DispatchArgs& args, std::size_t index, const std::string& message)
{
    if (args.has(index) && args.isByRef(index)) args.setOut(index, Variant(message));
}

// LogOn: installation, account flag, user, password, company, program title, owner window, first,
// second, out message. The variants leave the company out.
void addSignOns(Table& t)
{
    namespace m = logon::method;
    // Ten arguments in ILogOn.h's order, so the out message is index 9: it comes after the owner
    // window and the two integers at 6 to 8.
    t.method(m::LogOn, "LogOn", 10, [](TLogOnServer& s, const DispatchArgs& a) {
        std::string message;
        const bool ok = s.LogOn(a.get<std::string>(0), a.get<bool>(1), a.get<std::string>(2), a.get<std::string>(3),
                                a.get<std::string>(4), a.get<std::string>(5), message);
        setMessage(a, 9, message);
        return ok;
    });
    // Both variants share one body. With no company among their nine arguments, the program title
    // moves from index 5 to 4 and the message from 9 to 8. The server is handed an empty company.
    for (const auto& [id, name] :
         {std::pair{m::LogOnVariant1, "LogOnVariant1"}, std::pair{m::LogOnVariant2, "LogOnVariant2"}}) {
        t.method(id, name, 9, [](TLogOnServer& s, const DispatchArgs& a) {
            std::string message;
            const bool ok = s.LogOn(a.get<std::string>(0), a.get<bool>(1), a.get<std::string>(2), a.get<std::string>(3),
                                    std::string(), a.get<std::string>(4), message);
            setMessage(a, 8, message);
            return ok;
        });
    }
    // The company arrives as a 32-bit integer at index 0, and the message goes back through index
    // 1.
    t.method(m::ChangeCompany, "ChangeCompany", 2, [](TLogOnServer& s, const DispatchArgs& a) {
        std::string message;
        const bool ok = s.ChangeCompany(a.get<std::int32_t>(0), message);
        setMessage(a, 1, message);
        return ok;
    });
    // These calls answer with no value; only WriteLogLine takes an argument.
    t.method(m::Reconnect, "Reconnect", 0, [](TLogOnServer& s, const DispatchArgs&) { s.Reconnect(); });
    t.method(m::LogOff, "LogOff", 0, [](TLogOnServer& s, const DispatchArgs&) { s.LogOff(); });
    t.method(m::WriteLogLine, "WriteLogLine", 1,
             [](TLogOnServer& s, const DispatchArgs& a) { s.WriteLogLine(a.get<std::string>(0)); });
}

// Registers a getter that needs only the server as an entry with no arguments, wrapping its result
// in a Variant. fn is captured by copy, so the entry keeps it after addValue returns.
template <class F> void addValue(Table& t, DispId id, std::string_view name, F fn)
{
    t.method(id, name, 0, [fn](TLogOnServer& s, const DispatchArgs&) { return Variant(fn(s)); });
}

void addFacts(Table& t)
{
    namespace m = logon::method;
    // Registered directly rather than through addValue, because it takes the program name as its
    // one argument.
    t.method(m::GetProgramVersion, "GetProgramVersion", 1,
             [](TLogOnServer& s, const DispatchArgs& a) { return s.GetProgramVersion(a.get<std::string>(0)); });
    addValue(t, m::GetInstallationId, "GetInstallationId", [](TLogOnServer& s) { return s.GetInstallationId(); });
    addValue(t, m::GetServerName, "GetServerName", [](TLogOnServer& s) { return s.GetServerName(); });
    addValue(t, m::GetProgramFolder, "GetProgramFolder", [](TLogOnServer& s) { return s.GetProgramFolder(); });
    addValue(t, m::GetClientFolder, "GetClientFolder", [](TLogOnServer& s) { return s.GetClientFolder(); });
    addValue(t, m::GetPlatformVersion, "GetPlatformVersion", [](TLogOnServer& s) { return s.GetPlatformVersion(); });
    addValue(t, m::GetLogOnStatusText, "GetLogOnStatusText", [](TLogOnServer& s) { return s.GetLogOnStatusText(); });
    addValue(t, m::GetLogOnStatus, "GetLogOnStatus", [](TLogOnServer& s) { return s.GetLogOnStatus(); });
    addValue(t, m::GetUser, "GetUser", [](TLogOnServer& s) { return s.GetUser(); });
    addValue(t, m::GetErrorInfo, "GetErrorInfo", [](TLogOnServer& s) { return s.GetErrorInfo(); });
    addValue(t, m::GetCompany, "GetCompany", [](TLogOnServer& s) { return s.GetCompany(); });
    addValue(t, m::GetSession, "GetSession", [](TLogOnServer& s) { return s.GetSession(); });
}

// Where a component's application server is: the data routing of the log-on server wrapper.
void addRouting(Table& t)
{
    namespace m = logon::method;
    addValue(t, m::ConnectionType, "ConnectionType", [](TLogOnServer& s) { return s.ConnectionType(); });
    addValue(t, m::InternetTimeOut, "InternetTimeOut", [](TLogOnServer& s) { return s.InternetTimeOut(); });
    addValue(t, m::Port, "Port", [](TLogOnServer& s) { return s.Port(); });
    // The component name and the mode are passed through as given.
    t.method(m::ServerGuidOf, "ServerGuidOf", 2, [](TLogOnServer& s, const DispatchArgs& a) {
        return s.ServerGuidOf(a.get<std::string>(0), a.get<std::int32_t>(1));
    });
    t.method(m::ServerNameOf, "ServerNameOf", 1,
             [](TLogOnServer& s, const DispatchArgs& a) { return s.ServerNameOf(a.get<std::string>(0)); });
    addValue(t, m::CurrentData, "CurrentData", [](TLogOnServer& s) { return s.CurrentData(); });
}

// The connection values a client reads in three groups (name, kind, integer, second integer): the
// first is the application server's own; this server keeps no second or third connection, so
// those answer empty.
void addConnectionGroups(Table& t)
{
    // The first group's name is the server's own name. Ids in this function are literals, not
    // logon::method constants.
    addValue(t, 44, "ConnectionName", [](TLogOnServer& s) { return s.GetServerName(); });
    // Each pair is a group's first id and its port id. Group 2 uses 47, 48, 49 and port 71; group
    // 3 uses 50, 51, 52 and port 72.
    for (const auto& [first, second] : {std::pair{47, 71}, std::pair{50, 72}}) {
        // The suffix comes from the first id: 47 gives "2", so the names are ConnectionName2 and
        // so on; 50 gives "3".
        const std::string group = std::to_string(first == 47 ? 2 : 3);
        // These entries ignore the server: the names answer an empty string, and the type, timeout
        // and port answer zero.
        addValue(t, first, "ConnectionName" + group, [](TLogOnServer&) { return std::string(); });
        addValue(t, first + 1, "ConnectionType" + group, [](TLogOnServer&) { return std::int32_t{0}; });
        addValue(t, first + 2, "InternetTimeOut" + group, [](TLogOnServer&) { return std::int32_t{0}; });
        addValue(t, second, "Port" + group, [](TLogOnServer&) { return std::int32_t{0}; });
    }
}

} // namespace

// Every TLogOnServer shares one table, built on the first call.
const DispatchTable& TLogOnServer::dispatchTable() const noexcept
{
    // A function-local static set by an immediately invoked lambda, so the language runs the build
    // once, even with concurrent first calls. Because the function is noexcept, an exception
    // during the build calls std::terminate.
    static const Table table = [] {
        Table t(LogOnProgId);
        addSignOns(t);
        addFacts(t);
        addRouting(t);
        addConnectionGroups(t);
        return t;
    }();
    return table;
}

} // namespace kv::logond
