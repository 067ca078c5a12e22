#include "platform/session/SessionObjectSource.h"

#include "platform/session/SessionSettings.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/TSocketConnection.h"

namespace kv {

namespace {

// The daemon's session object together with the connection it lives on: the proxy goes first
// (it frees the object on the server), then the connection closes.
class RemoteSessionObject : public IDispatchObj {
public:
    RemoteSessionObject(std::unique_ptr<TSocketConnection> connection, std::shared_ptr<TDataDispatch> proxy)
        : connection_(std::move(connection)), proxy_(std::move(proxy))
    {
    }

    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override
    {
        return proxy_->GetIDsOfNames(name, id);
    }
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override
    {
        return proxy_->Invoke(id, kind, args, result, excep);
    }

private:
    std::unique_ptr<TSocketConnection> connection_;   // declared first: destroyed after the proxy
    std::shared_ptr<TDataDispatch> proxy_;
};

void aim(TSocketConnection& connection, const SessionSettings& settings)
{
    if (!settings.unixSocket.empty()) {
        connection.SetSocketPath(settings.unixSocket.string());
        return;
    }
    if (LooksLikeAddress(settings.address))
        connection.SetAddress(settings.address);
    else
        connection.SetHost(settings.address);
    connection.SetPort(settings.port);
}

} // namespace

std::shared_ptr<IDispatchObj> ConnectSessionServer()
{
    const SessionSettings settings = LoadSessionSettings();
    auto connection = std::make_unique<TSocketConnection>("SessionServerConnection");
    // One call and no callbacks from the server: no transport thread is needed.
    connection->SetSupportCallbacks(false);
    aim(*connection, settings);
    connection->SetServerGUID(SessionClassId.toString());
    connection->SetConnected(true);
    auto proxy = connection->AppServer().objectAs<TDataDispatch>();
    if (!proxy) throw Exception("El servidor de sesiones no devolvió el objeto de sesión");
    return std::make_shared<RemoteSessionObject>(std::move(connection), std::move(proxy));
}

SessionObjectSource DefaultSessionObjectSource(const ComClassRegistry* localClasses)
{
    return [localClasses]() -> std::shared_ptr<IDispatchObj> {
        if (localClasses && localClasses->find(SessionClassId)) return localClasses->create(SessionClassId);
        return ConnectSessionServer();
    };
}

} // namespace kv
