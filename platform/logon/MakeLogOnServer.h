#pragma once
// The log-on server as the launcher's log-on session makes it for each attempt: the wrapper over
// this account's log-on server, answered as ILogOn. Raises ELogOnServerUnavailable when the server
// cannot be reached. Letting go of it signs off (the wrapper's Close) and closes the connection.

#include "platform/logon/ILogOn.h"

#include <memory>

namespace kv::logon {

std::shared_ptr<ILogOn> MakeLogOnServer();

} // namespace kv::logon
