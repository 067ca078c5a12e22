#pragma once
// kvlogond's line to the session server: one connection to vostreld's Unix socket (which proves
// this account to it by the kernel's peer credentials), one "Vostrel.TalvoSession" made on it,
// called by name with the dispatch ids looked up once. Each method is one round trip.
//
// vostreld closes a connection idle past its deadline (a joined program's link holds no sign-on
// and has the short one). A method that finds the link so closed before it sends anything opens a
// new connection and session object first (the object keeps no session between calls: each names
// it by its descriptor); a connection that fails while a call is under way is never retried, as the
// server may have done what was asked.
//
// Raises SessionUnreachable when nothing answers at the socket, SessionServerInvalid when
// something answers but gives no session object, SessionBroken when the connection fails during
// a call and SessionRefused with the server's message for an error result (the queries that hand
// their error result back instead say so).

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

namespace kv::logond {

class SessionUnreachable : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class SessionServerInvalid : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class SessionBroken : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class SessionRefused : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ProductInfo {
    std::string systemType;
    std::string countryCode;
    std::string category;
};

class SessionLink {
public:
    explicit SessionLink(const std::string& socketPath);
    ~SessionLink();
    SessionLink(const SessionLink&) = delete;
    SessionLink& operator=(const SessionLink&) = delete;

    // The client descriptor of the new session; empty when the user or the password is not valid.
    std::string Login(const std::string& installation, const std::string& user, const std::string& password,
                      const std::string& terminal, const std::string& company);
    void LogOut(const std::string& descriptor);
    // False when the server refused (the old password is wrong, the new one not accepted).
    bool ChangePassword(const std::string& descriptor, const std::string& oldPassword, const std::string& newPassword);

    // Recordsets in variants; `result` the call's error result (Empty on success).
    Variant GetUserCompanies(const std::string& descriptor, Variant& result);
    Variant GetModules(const std::string& descriptor, Variant& result);
    Variant GetMenuItems(const std::string& descriptor, std::int32_t module, Variant& result);
    // The installation's files list: the installation is put into the object first, as the call
    // reads the installation the object holds.
    Variant GetFiles(const std::string& installation, Variant& result);

    std::string GetSystemVersion(const std::string& installation);
    ProductInfo GetProductInfo(const std::string& installation);

private:
    // Makes the connection and its session object.
    void Open();
    // A connection the server closed while nothing was asked is opened anew; ids go with it.
    void ReopenWhenHungUp();
    // Calls `name` with `args` in natural order; the last one is the call's Value, which is answered.
    Variant Call(std::string_view name, std::vector<Variant> args);
    // The same on the connection as it is (a call that follows another on the same object).
    Variant CallHere(std::string_view name, std::vector<Variant> args);
    // The same, raising SessionRefused for an error result.
    void CallChecked(std::string_view name, std::vector<Variant> args);
    DispId IdOf(std::string_view name);

    TSocketConnection connection_;
    std::shared_ptr<TDataDispatch> session_;
    std::map<std::string, DispId, std::less<>> ids_;
};

// An error result's words: its message and, when it differs, the native one.
std::string ErrorResultText(const Variant& result);

} // namespace kv::logond
