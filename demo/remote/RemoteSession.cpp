/*
 * Wraps a dispatch proxy for the daemon's session object. The constructor opens the socket
 * connection and obtains the proxy. Every public call goes through Call, which resolves the member
 * name to a dispatch id (cached in ids_ after the first lookup), reverses the arguments for the
 * wire, invokes the member, and turns a failed HRESULT or a failed result value into CallFailure.
 * Out values come back through Variant references bound to locals, which are read after Call
 * returns.
 */
#include "demo/remote/RemoteSession.h"

#include "demo/walk/DemoWalk.h"
#include "platform/result/TVarResult.h"
#include "platform/socket/TDataDispatch.h"
#include "runtime/data/Recordset.h"

namespace kv::demo {

RemoteSession::RemoteSession(const DaemonAddress& daemon)
{
    // A socket path takes precedence; address and port are used only when it is empty.
    if (!daemon.socketPath.empty()) {
        connection_.SetSocketPath(daemon.socketPath);
    } else {
        connection_.SetAddress(daemon.address);
        connection_.SetPort(daemon.port);
    }
    connection_.SetServerName("Vostrel.TalvoSession");
    connection_.SetConnected(true);
    session_ = connection_.AppServer().objectAs<TDataDispatch>();
    // An empty proxy is raised here, so no member ever calls through a null session_.
    if (!session_) throw CallFailure("el servidor no entregó el objeto de sesión");
}

// The proxy goes first: it tells the daemon to free the object while the connection is still up.
RemoteSession::~RemoteSession()
{
    session_.reset();
}

DispId RemoteSession::IdOf(std::string_view name)
{
    // std::less<> lets the map be searched with the string_view directly; only a miss builds a
    // std::string key.
    if (const auto known = ids_.find(name); known != ids_.end()) return known->second;
    const DispId id = LookUpName(name);
    ids_.emplace(std::string(name), id);
    return id;
}

DispId RemoteSession::LookUpName(std::string_view name)
{
    DispId id = DISPID_UNKNOWN;
    if (const HResult hr = session_->GetIDsOfNames(name, id); Failed(hr))
        raiseInvokeFailure(hr, ExcepInfo{{}, "Unknown name: " + std::string(name), hr});
    return id;
}

void RemoteSession::Call(std::string_view name, std::vector<Variant> args, Variant& value)
{
    const DispId id = IdOf(name);
    // For example, Login's arguments (installation, …, value) go out as (value, …, installation).
    std::vector<Variant> wire(args.rbegin(), args.rend());   // the wire takes the last argument first
    ExcepInfo excep;
    if (const HResult hr = session_->Invoke(id, DISPATCH_METHOD, wire, nullptr, &excep); Failed(hr))
        throw CallFailure(excep.description.empty() ? "la llamada " + std::string(name) + " falló" : excep.description);
    // `value` is the caller's local, passed by reference as the last argument, so it holds the
    // call's result once Invoke returns.
    if (IsFailedVResult(value)) throw CallFailure(ResultMessage(value));
}

SignOnAnswer RemoteSession::Login(const std::string& installation, const std::string& user,
                                  const std::string& password, const std::string& terminal, const std::string& company)
{
    Variant ok, descriptor, total, talvo, custom, value;
    Call("Login",
         {Variant(installation), Variant(user), Variant(password), Variant(terminal), Variant(company),
          Variant::reference(ok), Variant::reference(descriptor), Variant::reference(total),
          Variant::reference(talvo), Variant::reference(custom), Variant::reference(value)},
         value);
    // An Empty total counts as no total access instead of being converted to bool.
    return SignOnAnswer{ok.toBool(), VarToStr(descriptor), !total.isEmpty() && total.toBool()};
}

bool RemoteSession::CanI(const std::string& descriptor, std::int32_t process)
{
    // allowed starts as false, and that value is read back if the call leaves it unset.
    Variant allowed(false), value;
    Call("CanI", {Variant(descriptor), Variant(process), Variant::reference(allowed), Variant::reference(value)}, value);
    return allowed.toBool();
}

std::vector<std::string> RemoteSession::GetMenuItems(const std::string& descriptor, std::int32_t module)
{
    Variant items, value;
    Call("GetMenuItems",
         {Variant(descriptor), Variant(module), Variant(), Variant(false), Variant::reference(items),
          Variant::reference(value)},
         value);
    // Each row's DescripcionMenu column is taken as text, in row order.
    return Rows(items, [](Recordset& row) { return VarToStr(row.Value("DescripcionMenu")); });
}

void RemoteSession::LogOut(const std::string& descriptor)
{
    Variant value;
    Call("LogOut", {Variant(descriptor), Variant::reference(value)}, value);
}

void RemoteSession::ChangePassword(const std::string& descriptor, const std::string& oldPassword,
                                   const std::string& newPassword)
{
    Variant value;
    Call("ChangePassword", {Variant(descriptor), Variant(oldPassword), Variant(newPassword), Variant::reference(value)},
         value);
}

bool RemoteSession::Alive()
{
    Variant value;
    Call("Alive", {Variant::reference(value)}, value);
    // Alive's answer is the result value itself, read after Call has checked that it is not a
    // failure.
    return value.toBool();
}

} // namespace kv::demo
