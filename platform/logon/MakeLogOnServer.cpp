/*
 * Makes the launcher's ILogOn as a DispatchLogOn over a freshly created TLogOnWrapper.
 */
#include "platform/logon/MakeLogOnServer.h"

#include "platform/logon/DispatchLogOn.h"
#include "platform/logon/TLogOnWrapper.h"

namespace kv::logon {

std::shared_ptr<ILogOn> MakeLogOnServer() { return std::make_shared<DispatchLogOn>(TLogOnWrapper::Create()); }

} // namespace kv::logon
