/*
 * Implements the connection component. Its properties are read through optional supplier events.
 * SetConnected dispatches on the connection type and extends the message of any failure. Socket
 * connections are delegated to the owned TSocketConnection, which is configured from the computer
 * name and port just before it connects. ConnectWithProbe first opens and closes a plain client
 * socket, so that an unreachable server surfaces as TNoSocketServerConectionBr, carrying the
 * user-facing text and the underlying failure.
 */
#include "platform/socket/TComponentConnectionBR.h"

#include "platform/socket/SocketErrors.h"
#include "runtime/delphi/Delphi.h"

#include <chrono>
#include <unistd.h>

namespace kv {

namespace {

// %s receives the computer name.
constexpr std::string_view kNoSocketServer =
    "Ocurrió un error accediendo al servidor de sockets. Verfique que el servicio se encuentre funcionando en el servidor %s.";

[[noreturn]] void notSupported(std::string_view medium)
{
    throw EConnectionNotSupported(std::string(medium) + " connections are not supported");
}

SocketTarget targetOf(const std::string& computer, int port)
{
    SocketTarget target;
    target.port = port;
    // "/run/app.sock" becomes a Unix path; any other name, including an empty one, becomes the
    // host.
    if (!computer.empty() && computer.front() == '/')
        target.path = computer;
    else
        target.host = computer;
    return target;
}

} // namespace

TComponentConnectionBR::TComponentConnectionBR() { socket_.SetSupportCallbacks(false); }

template <class T> static T supplied(TComponentConnectionBR& self, const TComponentConnectionBR::Supplier<T>& event, T value)
{
    // The event may change only the returned copy; the stored field stays as it was, so every read
    // calls the event again.
    if (event) event(self, value);
    return value;
}

std::string TComponentConnectionBR::ComputerName() { return supplied(*this, _OnGetComputerName, computerName_); }
TConnectionTypeBr TComponentConnectionBR::ConnectionType() { return supplied(*this, _OnGetConnectionType, connectionType_); }
int TComponentConnectionBR::InternetTimeOut() { return supplied(*this, _OnGetInternetTimeout, internetTimeOut_); }
int TComponentConnectionBR::Port() { return supplied(*this, _OnGetPort, port_); }

// ConnectionType() is asked each time, so the type event is consulted on every call.
bool TComponentConnectionBR::Connected() { return ConnectionType() == ctSocket && socket_.Connected(); }

Variant TComponentConnectionBR::AppServer()
{
    if (ConnectionType() != ctSocket) return Variant::null();
    return socket_.AppServer();
}

void TComponentConnectionBR::SetConnected(bool value)
{
    // The type is read once, so the switch and the message suffix agree even if the event would
    // answer differently later.
    const TConnectionTypeBr type = ConnectionType();
    try {
        switch (type) {
        case ctDCOM:
            // Disconnecting a DCOM or RDS connection does nothing.
            if (value) notSupported("DCOM");
            break;
        case ctRDS:
            if (value) notSupported("RDS");
            break;
        case ctSocket: connectSocket(value); break;
        }
    } catch (Exception& e) {
        // For example "Timed out - srv : App"; ComputerName() is called again here and may run its
        // event again.
        std::string message = e.Message() + " - " + ComputerName() + " : " + serverName_;
        if (type == ctDCOM) message += "\r" + serverGuid_;
        e.setMessage(std::move(message));
        // The bare rethrow keeps the exception's dynamic class.
        throw;
    }
}

void TComponentConnectionBR::connectSocket(bool value)
{
    // Connecting while already connected does nothing, so a new computer name or port takes effect
    // only after a disconnect.
    if (socket_.Connected() == value) return;
    if (!value) return socket_.SetConnected(false);
    const SocketTarget target = targetOf(ComputerName(), Port());
    if (!target.path.empty())
        socket_.SetSocketPath(target.path);
    else
        socket_.SetHost(target.host);
    // The server name and GUID are copied into the socket connection only at connect time.
    socket_.SetServerName(serverName_);
    socket_.SetServerGUID(serverGuid_);
    socket_.SetPort(target.port);
    socket_.SetConnected(true);
}

void TComponentConnectionBR::probe(int timeoutMs)
{
    const std::string computer = ComputerName();
    try {
        // The probe socket is closed at once; the probe only proves that something accepts
        // connections on that address.
        const int fd = OpenClientSocket(targetOf(computer, Port()), std::chrono::milliseconds(timeoutMs));
        ::close(fd);
    } catch (const Exception& e) {
        throw TNoSocketServerConectionBr(Format(kNoSocketServer, {computer}), e.Message());
    }
}

void TComponentConnectionBR::ConnectWithProbe(int timeoutMs)
{
    // The stored type decides, not the event's.
    if (connectionType_ == ctSocket) probe(timeoutMs);
    // SetConnected reads the type through the event again, so the event's answer decides how the
    // connection is made.
    SetConnected(true);
}

} // namespace kv
