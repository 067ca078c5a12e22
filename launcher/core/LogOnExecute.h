#pragma once
// The log-on server wrapper's data operation Execute (Process, Params, var OwnerData), reached
// through the launcher's log-on session: the wrapper routes it to the application server that
// serves the process's component. Raises when no session is signed on or the call fails.

#include "runtime/variant/Variant.h"

#include <string>

namespace kv::launcher {

class TLogueo;

// The operation's value (a VResult); OwnerData comes back through `ownerData`.
Variant ExecuteOnLogOnServer(TLogueo& session, const std::string& process, const std::string& params,
                             Variant& ownerData);

} // namespace kv::launcher
