#pragma once
// A connection to an application server whose calls travel as blocks over a stream. Connecting
// opens the transport and asks the server to create the application object (`ServerGUID`, else
// `ServerName`); `AppServer` is then the late-bound proxy of that object.
//
// With callbacks (the default) a transport thread owns the transport and the thread that owns the
// connection waits for its replies on the thread's event queue; a request the server sends while
// a reply is awaited is served first, on the waiting thread, and the wait goes on. Requests that
// arrive while nothing waits are served by ProcessEvents (or by the next wait), in order. Without
// callbacks the transport is used directly on the calling thread.
//
// One thread owns a connection: its calls, its waits and the requests it serves.

#include "platform/socket/ISendDataBlock.h"
#include "platform/socket/ITransport.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/TTransportThread.h"
#include "runtime/variant/Variant.h"

#include <exception>
#include <memory>
#include <string>

namespace kv {

// The check value a class needs to be created over the socket protocol.
inline constexpr std::string_view kSocketsCheckValue = "Sockets";
// The component category of the classes a socket connection offers from this machine.
inline constexpr std::string_view kLocalServerCategory = "{6BFD12F2-7004-11D4-BE3C-0001023E6E0F}";

class TStreamedConnection : public ISendDataBlock {
public:
    explicit TStreamedConnection(std::string name);
    // Disconnects; the interpreter goes with the connection, detaching the proxies still held.
    ~TStreamedConnection() override;
    TStreamedConnection(const TStreamedConnection&) = delete;
    TStreamedConnection& operator=(const TStreamedConnection&) = delete;

    const std::string& Name() const noexcept { return name_; }
    const std::string& ServerName() const noexcept { return serverName_; }
    void SetServerName(std::string value) { serverName_ = std::move(value); }
    const std::string& ServerGUID() const noexcept { return serverGuid_; }
    void SetServerGUID(std::string value) { serverGuid_ = std::move(value); }
    bool SupportCallbacks() const noexcept { return supportCallbacks_; }
    void SetSupportCallbacks(bool value);   // disconnects first

    // Connected until disconnected, or until the transport closes (a failure, the server gone).
    bool Connected() const;
    // True when the server has closed its end (or the connection failed) since connecting: found
    // without reading, so a block that came before the close stays for the next receive. Without
    // callbacks nothing reads between calls, so a server that hangs up on an idle connection goes
    // unnoticed by Connected until the next call fails; asked before a call, this tells that the
    // call cannot reach the server while nothing of it has been sent. With callbacks the transport
    // thread watches the socket, and its end is the answer. False while disconnected.
    bool PeerHungUp() const;
    void SetConnected(bool value);
    // The application object; Empty while disconnected.
    const Variant& AppServer() const noexcept { return appServer_; }

    // The application servers the server offers; the transport is opened for the question when
    // the connection is closed, and closed again after it.
    Variant GetServerList();
    // The program ids of this machine's classes of the local-server category: a text array from
    // 0, or Null.
    virtual Variant GetLocalServerList();

    // Sends a block and, when asked, waits for its reply. A reply carrying an error raises the
    // server's message. With callbacks and no transport thread: ESocketConnectionError.
    DataBlockRef SendBlock(const DataBlockRef& block, bool waitForResult);
    DataBlockRef Send(const DataBlockRef& block, bool waitForResult) override { return SendBlock(block, waitForResult); }

    // Serves the requests that arrived while nothing waited, and raises a failure of the transport
    // thread that no wait has taken. Returns without waiting.
    void ProcessEvents();
    bool HasTransportThread() const noexcept { return thread_ != nullptr; }

protected:
    virtual void DoConnect();
    virtual void DoDisconnect();
    virtual void OpenTransport();
    virtual void CloseTransport();
    virtual TransportRef MakeTransport() = 0;
    [[noreturn]] virtual void RaiseTransportError(std::exception_ptr failure);
    virtual TDataBlockInterpreter& Interpreter();

    bool transportOpen() const;

private:
    DataBlockRef awaitReply();
    void awaitSent();
    DataBlockRef sendDirect(const DataBlockRef& block, bool waitForResult);
    void serveArrived(const DataBlockRef& block);

    std::string name_;
    std::string serverName_;
    std::string serverGuid_;
    bool supportCallbacks_ = true;
    bool connected_ = false;
    Variant appServer_;
    std::shared_ptr<TTransportThread> thread_;   // shared: a wait keeps it while it serves requests
    TransportRef transport_;
    std::unique_ptr<TDataBlockInterpreter> interpreter_;
};

} // namespace kv
