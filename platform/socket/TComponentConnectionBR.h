#pragma once
// The one component through which a caller reaches a remote application server, whatever the
// medium. Only the socket medium exists here: the DCOM and RDS types raise "not supported" with
// the usual computer and server suffix. Before a socket connection is tried, ConnectWithProbe
// checks with a plain connect that the socket server answers at all, so that an absent service
// is reported in the user's words. A computer name that starts with "/" is a Unix socket path.
//
// Each of computer name, connection type, internet time-out and port can be supplied by its
// event at the moment of use instead of being stored.

#include "platform/socket/TSocketConnection.h"
#include "runtime/core/Exceptions.h"
#include "runtime/variant/Variant.h"

#include <functional>
#include <string>

namespace kv {

enum TConnectionTypeBr { ctDCOM, ctRDS, ctSocket };

KV_EXCEPTION_CLASS(EConnectionNotSupported, Exception);

// The socket server did not answer the probe; InnerMessage is the failure the probe met.
class TNoSocketServerConectionBr : public Exception {
public:
    TNoSocketServerConectionBr(std::string message, std::string innerMessage)
        : Exception(std::move(message)), innerMessage_(std::move(innerMessage))
    {
    }
    const std::string& InnerMessage() const noexcept { return innerMessage_; }
    const char* ClassName() const noexcept override { return "TNoSocketServerConectionBr"; }
    bool InheritsFrom(std::string_view name) const noexcept override
    {
        return sameName(name, "TNoSocketServerConectionBr") || Exception::InheritsFrom(name);
    }

private:
    std::string innerMessage_;
};

class TComponentConnectionBR {
public:
    template <class T> using Supplier = std::function<void(TComponentConnectionBR& sender, T& value)>;

    TComponentConnectionBR();

    std::string ComputerName();
    void SetComputerName(std::string value) { computerName_ = std::move(value); }
    TConnectionTypeBr ConnectionType();
    void SetConnectionType(TConnectionTypeBr value) { connectionType_ = value; }
    int InternetTimeOut();
    void SetInternetTimeOut(int value) { internetTimeOut_ = value; }
    int Port();
    void SetPort(int value) { port_ = value; }
    const std::string& ServerGUID() const noexcept { return serverGuid_; }
    void SetServerGUID(std::string value) { serverGuid_ = std::move(value); }
    const std::string& ServerName() const noexcept { return serverName_; }
    void SetServerName(std::string value) { serverName_ = std::move(value); }

    Supplier<std::string> _OnGetComputerName;
    Supplier<TConnectionTypeBr> _OnGetConnectionType;
    Supplier<int> _OnGetInternetTimeout;
    Supplier<int> _OnGetPort;

    // The state of the connection the type selects; false for a type that has none.
    bool Connected();
    // A failure keeps its class; its message gains " - " computer " : " server (and, for DCOM,
    // a carriage return and the class id).
    void SetConnected(bool value);
    // The application object of the selected connection; Null for a type that has none.
    Variant AppServer();

    // With the stored type ctSocket, first a plain connect to the computer and port within
    // `timeoutMs`: TNoSocketServerConectionBr when it fails. Then connects.
    void ConnectWithProbe(int timeoutMs);

    TSocketConnection& SocketConnection() noexcept { return socket_; }

private:
    void connectSocket(bool value);
    void probe(int timeoutMs);

    std::string computerName_;
    TConnectionTypeBr connectionType_ = ctDCOM;
    int internetTimeOut_ = 0;
    int port_ = kDefaultSocketPort;
    std::string serverGuid_;
    std::string serverName_;
    TSocketConnection socket_;
};

} // namespace kv
