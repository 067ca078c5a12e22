#include "platform/logon/CoLogOn.h"

#include "platform/logon/LogOnServerPlace.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/TSocketConnection.h"
#include "runtime/os/PrivateFolder.h"
#include "runtime/variant/Object.h"

namespace kv::logon {

namespace {

constexpr std::string_view kUnreachable = "No se pudo conectar con el servidor de logueo en ";

[[noreturn]] void unreachable(const std::filesystem::path& socket, const std::string& reason)
{
    throw ELogOnServerUnavailable(std::string(kUnreachable) + socket.string() + " (" + reason + ")");
}

// Refuses a socket whose folder another account owns or may enter, or that is reached through a
// link in the folder's place (one planted in /tmp could be turned to another folder between the
// check and the connection). The folder is checked through a descriptor opened without following one.
void checkFolder(const std::filesystem::path& socket)
{
    switch (os::CheckPrivateFolder(socket.parent_path())) {
    case os::FolderCheck::Private: return;
    case os::FolderCheck::Missing: unreachable(socket, "la carpeta no existe");
    default: unreachable(socket, "la carpeta no es privada de esta cuenta");
    }
}

// The log-on server object and the connection it lives on, let go of together: the object first,
// so that its release still reaches the server, then the connection.
class RemoteLogOn : public Object, public IDispatchObj {
public:
    RemoteLogOn(std::unique_ptr<TSocketConnection> connection, std::shared_ptr<IDispatchObj> server)
        : connection_(std::move(connection)), server_(std::move(server))
    {
    }
    ~RemoteLogOn() override { server_.reset(); }

    std::string className() const override { return "RemoteLogOn"; }
    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override
    {
        return server_->GetIDsOfNames(name, id);
    }
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override
    {
        return server_->Invoke(id, kind, args, result, excep);
    }

private:
    std::unique_ptr<TSocketConnection> connection_;
    std::shared_ptr<IDispatchObj> server_;
};

} // namespace

std::shared_ptr<IDispatchObj> CoLogOn() { return CoLogOn(LogOnServerSocket()); }

std::shared_ptr<IDispatchObj> CoLogOn(const std::filesystem::path& socket)
{
    checkFolder(socket);
    auto connection = std::make_unique<TSocketConnection>("LogOnConnection");
    // The launcher waits on its own thread; the server's requests are served while it waits.
    connection->SetSupportCallbacks(false);
    connection->SetSocketPath(socket.string());
    connection->SetServerGUID(std::string(kLogOnClassId));
    connection->SetServerName(std::string(kLogOnProgId));
    try {
        connection->SetConnected(true);
    } catch (const ESocketConnectionError& e) {
        unreachable(socket, e.Message());
    }
    auto server = connection->AppServer().objectAs<IDispatchObj>();
    if (!server) unreachable(socket, "no entregó el objeto de logueo");
    return std::make_shared<RemoteLogOn>(std::move(connection), std::move(server));
}

} // namespace kv::logon
