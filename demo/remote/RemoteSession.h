#pragma once
// A session object of the session server reached through the server host daemon vostreld, as a
// program of the suite reaches it: one socket connection (the daemon's Unix socket, or TCP), one
// "Vostrel.TalvoSession" made on it, its members' dispatch ids looked up once and kept. Each method
// is one round trip; an error result is raised as CallFailure with its message.

#include "platform/socket/TSocketConnection.h"
#include "runtime/com/IDispatchObj.h"

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kv {
class TDataDispatch;
}

namespace kv::demo {

// Where the daemon listens: its Unix socket when `socketPath` is set, else `address`:`port`.
struct DaemonAddress {
    std::string socketPath;
    std::string address = "127.0.0.1";
    int port = 0;
};

// A call the server answered with an error result (its message), or one that did not reach it.
class CallFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SignOnAnswer {
    bool ok = false;             // false: user or password not valid
    std::string descriptor;      // the client descriptor, a credential
    bool totalAccess = false;
};

class RemoteSession {
public:
    // Connects and makes the session object; raises what the connection raises when the daemon
    // cannot be reached or refuses.
    explicit RemoteSession(const DaemonAddress& daemon);
    ~RemoteSession();
    RemoteSession(const RemoteSession&) = delete;
    RemoteSession& operator=(const RemoteSession&) = delete;

    SignOnAnswer Login(const std::string& installation, const std::string& user, const std::string& password,
                       const std::string& terminal, const std::string& company);
    bool CanI(const std::string& descriptor, std::int32_t process);
    // The captions of the module's menu entries, in the server's order.
    std::vector<std::string> GetMenuItems(const std::string& descriptor, std::int32_t module);
    void LogOut(const std::string& descriptor);
    // A refused change (a wrong old password among others) raises CallFailure.
    void ChangePassword(const std::string& descriptor, const std::string& oldPassword, const std::string& newPassword);
    // The cheapest calls: Alive's answer, and a name looked up on the server (no object work).
    bool Alive();
    DispId LookUpName(std::string_view name);

private:
    // Calls `name` with `args` in natural order; the last one is the call's result, checked.
    void Call(std::string_view name, std::vector<Variant> args, Variant& value);
    DispId IdOf(std::string_view name);

    TSocketConnection connection_;
    std::shared_ptr<TDataDispatch> session_;
    std::map<std::string, DispId, std::less<>> ids_;
};

} // namespace kv::demo
