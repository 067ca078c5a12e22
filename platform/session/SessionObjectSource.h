#pragma once
// Where a module program gets the session server's session object from. The object is reached
// only by late binding: `GetAccessInformation` of its security interface, by dispatch id, with
// by-reference outputs.
//
// The default source creates the session class through the class registry of this process when
// the class is registered there (a program that serves the session objects itself), else over the
// socket protocol from the session server daemon that SessionSettings names. Releasing the object
// a remote source made closes its connection.

#include "runtime/com/ComClassRegistry.h"
#include "runtime/com/Guid.h"
#include "runtime/com/IDispatchObj.h"

#include <functional>
#include <memory>

namespace kv {

// The session class of the session server, and the operation of its security interface that
// answers the access information. One dispatch table serves all the object's interfaces, so the
// dispatch id alone reaches the operation: there is no interface to ask for first.
inline const Guid SessionClassId = Guid::parse("{6C7C52C4-623D-11D3-8D8C-00002161471E}");
inline constexpr const char* GetAccessInformationName = "GetAccessInformation";
inline constexpr DispId GetAccessInformationDispId = 305;

// Makes a new session object, or raises why it cannot.
using SessionObjectSource = std::function<std::shared_ptr<IDispatchObj>()>;

// `localClasses` (may be null) is the class registry of this process; it must outlive the source.
SessionObjectSource DefaultSessionObjectSource(const ComClassRegistry* localClasses = nullptr);

// The session object of the daemon at the place SessionSettings names (read at each call):
// ESocketConnectionError and the connection's own failures when it cannot be reached.
std::shared_ptr<IDispatchObj> ConnectSessionServer();

} // namespace kv
