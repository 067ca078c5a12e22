// The answers the log-on server wrapper resolves a component's application server with, from
// kvlogond's settings; they need no session.

#include "outside/logon/LogOnDataContext.h"
#include "outside/logon/TLogOnServer.h"
#include "platform/socket/TComponentConnectionBR.h"

namespace kv::logond {

std::int32_t TLogOnServer::ConnectionType() const
{
    return ctSocket;   // the only medium there is here
}

std::int32_t TLogOnServer::InternetTimeOut() const
{
    return context_->settings.appServerTimeOut;
}

std::int32_t TLogOnServer::Port() const
{
    return context_->settings.appServerPort;
}

// Every mode answers the class id: a listed component has a server for reading, writing and
// processes alike, and its data is refreshed after a write.
std::string TLogOnServer::ServerGuidOf(const std::string& component, std::int32_t /*mode*/) const
{
    return context_->settings.components.ServerGuidOf(component);
}

std::string TLogOnServer::ServerNameOf(const std::string& clsid) const
{
    return context_->settings.components.ServerNameOf(clsid);
}

Variant TLogOnServer::CurrentData()
{
    return Variant::dispatch(std::make_shared<LogOnDataContext>());
}

} // namespace kv::logond
