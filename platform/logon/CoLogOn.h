#pragma once
// Reaching this account's log-on server: a connection over the socket protocol to the Unix socket
// of LogOnServerPlace.h, on which the log-on server object is created. The object answered keeps
// the connection; letting go of it closes the connection.
//
// The socket's folder must belong to this account and be closed to everyone else (no group or
// other permission bits): the sign-on carries the password, so a socket that another account
// could have put there is refused.

#include "runtime/com/Guid.h"
#include "runtime/com/IDispatchObj.h"
#include "runtime/core/Exceptions.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace kv::logon {

// The log-on server's class, as the server registers it for creation over the socket protocol.
inline constexpr std::string_view kLogOnClassId = "{B5F86F1A-609D-11D3-8B43-0060672DAAA7}";
inline constexpr std::string_view kLogOnProgId = "TalvoCli.LogOn";

// The log-on server cannot be reached (absent, or its socket's folder is not this account's own).
KV_EXCEPTION_CLASS(ELogOnServerUnavailable, Exception);

// The log-on server object at this account's socket.
std::shared_ptr<IDispatchObj> CoLogOn();
// The same at `socket`.
std::shared_ptr<IDispatchObj> CoLogOn(const std::filesystem::path& socket);

} // namespace kv::logon
