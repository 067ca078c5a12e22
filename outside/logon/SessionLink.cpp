/*
 * Carries SessionLink's calls to the session server. The constructor probes the socket, configures
 * the connection and calls Open, which fetches the TDataDispatch proxy. Every public method except
 * GetFiles goes through Call or CallChecked: ReopenWhenHungUp runs first, then CallHere resolves
 * the dispatch id through IdOf's cache, appends the return slot, reverses the arguments and
 * invokes. ids_ and session_ belong to one connection and are dropped together whenever it is
 * reopened.
 */
#include "outside/logon/SessionLink.h"

#include "platform/result/TVarResult.h"
#include "platform/socket/TDataDispatch.h"

#include <cstring>
#include <exception>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv::logond {
namespace {

// A probe connection, closed at once: it tells an absent server from one that answers wrongly.
bool SomeoneListens(const std::string& socketPath)
{
    // Zero-filled, so the copied path stays NUL-terminated; the size check below keeps at least
    // one zero byte at the end of sun_path.
    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // connect succeeds only when a socket is bound and listening at the path; a missing file and a
    // refused connection both yield false.
    const bool listening = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return listening;
}

} // namespace

std::string ErrorResultText(const Variant& result)
{
    const auto words = TVarResult::VResultToVarResult(result);
    if (!words) return "error sin descripción";
    std::string text = words->Message;
    // Example: Message "A" with NativeMessage "B" gives "A - B"; an empty Message gives just "B";
    // a native text equal to the message is not repeated.
    if (!words->NativeMessage.empty() && words->NativeMessage != text)
        text += (text.empty() ? "" : " - ") + words->NativeMessage;
    return text;
}

SessionLink::SessionLink(const std::string& socketPath)
{
    // Probed first so that an absent server raises SessionUnreachable, which callers tell apart
    // from the SessionServerInvalid that Open raises.
    if (!SomeoneListens(socketPath)) throw SessionUnreachable("nadie atiende en " + socketPath);
    connection_.SetSupportCallbacks(false);
    connection_.SetSocketPath(socketPath);
    connection_.SetServerName("Vostrel.TalvoSession");
    Open();
}

void SessionLink::Open()
{
    try {
        connection_.SetConnected(true);
    } catch (const std::exception& e) {
        // Something did answer the probe, so a failure to connect here counts as a server that
        // answers wrongly.
        throw SessionServerInvalid(e.what());
    }
    session_ = connection_.AppServer().objectAs<TDataDispatch>();
    if (!session_) throw SessionServerInvalid("el servidor no entregó el objeto de sesión");
}

void SessionLink::ReopenWhenHungUp()
{
    // Nothing to do while the connection is up and the peer has not closed its end.
    if (connection_.Connected() && !connection_.PeerHungUp()) return;
    // Dispatch ids were looked up on the old object, so they are dropped with it before a new one
    // is made.
    session_.reset();
    ids_.clear();
    connection_.SetConnected(false);
    try {
        Open();
    } catch (const std::exception& e) {
        // Nothing of the pending call was sent yet, but a server that cannot be reached again
        // surfaces as a broken connection.
        throw SessionBroken(std::string("la conexión con el servidor de sesiones se cortó (") + e.what() + ")");
    }
}

// The proxy goes first: it tells the daemon to free the object while the connection is still up.
SessionLink::~SessionLink()
{
    // Runs before any member is destroyed, so connection_ is still open when the proxy lets go.
    session_.reset();
}

DispId SessionLink::IdOf(std::string_view name)
{
    if (const auto known = ids_.find(name); known != ids_.end()) return known->second;
    DispId id = DISPID_UNKNOWN;
    if (Failed(session_->GetIDsOfNames(name, id))) {
        // A failed lookup on a dropped connection is reported as a broken link, not as an unknown
        // name.
        if (!connection_.Connected()) throw SessionBroken("la conexión con el servidor de sesiones se cortó");
        throw SessionServerInvalid("el servidor de sesiones no conoce " + std::string(name));
    }
    ids_.emplace(std::string(name), id);
    return id;
}

Variant SessionLink::Call(std::string_view name, std::vector<Variant> args)
{
    ReopenWhenHungUp();
    return CallHere(name, std::move(args));
}

Variant SessionLink::CallHere(std::string_view name, std::vector<Variant> args)
{
    Variant value;
    // The return slot rides by reference as the last natural-order argument, so Invoke fills
    // value.
    args.push_back(Variant::reference(value));
    const DispId id = IdOf(name);
    // Example: the natural order (descriptor, &companies, &value) is sent as (&value, &companies,
    // descriptor).
    std::vector<Variant> wire(args.rbegin(), args.rend());   // the wire takes the last argument first
    ExcepInfo excep;
    if (Failed(session_->Invoke(id, DISPATCH_METHOD, wire, nullptr, &excep))) {
        if (!connection_.Connected()) throw SessionBroken(excep.description);
        if (excep.description.empty()) throw SessionRefused("la llamada " + std::string(name) + " falló");
        throw SessionRefused(excep.description);
    }
    return value;
}

void SessionLink::CallChecked(std::string_view name, std::vector<Variant> args)
{
    const Variant value = Call(name, std::move(args));
    // Call itself raises only when Invoke fails; an error result that comes back as the value is
    // turned into SessionRefused here.
    if (IsFailedVResult(value)) throw SessionRefused(ErrorResultText(value));
}

std::string SessionLink::Login(const std::string& installation, const std::string& user, const std::string& password,
                               const std::string& terminal, const std::string& company)
{
    Variant ok, descriptor, total, talvo, custom;
    CallChecked("Login", {Variant(installation), Variant(user), Variant(password), Variant(terminal), Variant(company),
                          Variant::reference(ok), Variant::reference(descriptor), Variant::reference(total),
                          Variant::reference(talvo), Variant::reference(custom)});
    // Only an ok that is present and true yields the descriptor; total, talvo and custom are
    // filled but not used.
    return !ok.isEmpty() && ok.toBool() ? VarToStr(descriptor) : std::string();
}

void SessionLink::LogOut(const std::string& descriptor)
{
    CallChecked("LogOut", {Variant(descriptor)});
}

bool SessionLink::ChangePassword(const std::string& descriptor, const std::string& oldPassword,
                                 const std::string& newPassword)
{
    // An error result gives false, but a failed Invoke or a broken connection still raises from
    // Call.
    return !IsFailedVResult(Call("ChangePassword", {Variant(descriptor), Variant(oldPassword), Variant(newPassword)}));
}

Variant SessionLink::GetUserCompanies(const std::string& descriptor, Variant& result)
{
    Variant companies;
    result = Call("GetUserCompanies", {Variant(descriptor), Variant::reference(companies)});
    return companies;
}

Variant SessionLink::GetModules(const std::string& descriptor, Variant& result)
{
    Variant modules;
    result = Call("GetModules", {Variant(descriptor), Variant::reference(modules)});
    return modules;
}

Variant SessionLink::GetMenuItems(const std::string& descriptor, std::int32_t module, Variant& result)
{
    Variant items;
    result = Call("GetMenuItems",
                  {Variant(descriptor), Variant(module), Variant(), Variant(false), Variant::reference(items)});
    return items;
}

Variant SessionLink::GetFiles(const std::string& installation, Variant& result)
{
    // The only reopen check for both requests: reopening between them would make a new object that
    // lacks the installation.
    ReopenWhenHungUp();
    std::vector<Variant> value{Variant(installation)};
    const DispId id = IdOf("HlNumber");
    ExcepInfo excep;
    if (Failed(session_->Invoke(id, DISPATCH_PROPERTYPUT, value, nullptr, &excep))) {
        if (!connection_.Connected()) throw SessionBroken(excep.description);
        throw SessionRefused(excep.description);
    }
    // On the object that holds the installation now: a new one would not.
    Variant files;
    result = CallHere("GetFiles2", {Variant::reference(files)});
    return files;
}

std::string SessionLink::GetSystemVersion(const std::string& installation)
{
    Variant version;
    CallChecked("GetSystemVersion", {Variant(installation), Variant::reference(version)});
    return VarToStr(version);
}

ProductInfo SessionLink::GetProductInfo(const std::string& installation)
{
    Variant systemType, countryCode, category;
    CallChecked("GetProductInfo", {Variant(installation), Variant::reference(systemType),
                                   Variant::reference(countryCode), Variant::reference(category)});
    return ProductInfo{VarToStr(systemType), VarToStr(countryCode), VarToStr(category)};
}

} // namespace kv::logond
