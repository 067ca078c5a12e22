#pragma once
// The socket connection: the streamed connection over TSocketTransport. The server is reached at
// `Address` (numeric) or `Host` (a name) and `Port` (211 unless set), or at a Unix socket
// `SocketPath`; setting one of the three to something non-empty empties the others.
//
// With an object broker and no address, the broker names the computer (for `ServerGUID`, else
// `ServerName`) and may give its port; a computer text whose leading run of digits and dots holds
// exactly three dots is taken as the address, anything else as the host name. Connecting is
// repeated, asking the broker again after each failure, until it succeeds or the broker raises.

#include "platform/socket/IObjectBroker.h"
#include "platform/socket/SocketTarget.h"
#include "platform/socket/TStreamedConnection.h"
#include "runtime/com/Guid.h"

#include <memory>
#include <string>
#include <string_view>

namespace kv {

// True for computer texts taken as an address: three dots in their leading digits and dots.
bool LooksLikeAddress(std::string_view computer) noexcept;

class TSocketConnection : public TStreamedConnection {
public:
    explicit TSocketConnection(std::string name = "SocketConnection1");
    ~TSocketConnection() override;

    const std::string& Address() const noexcept { return target_.address; }
    void SetAddress(std::string value);
    const std::string& Host() const noexcept { return target_.host; }
    void SetHost(std::string value);
    const std::string& SocketPath() const noexcept { return target_.path; }
    void SetSocketPath(std::string value);
    int Port() const noexcept { return target_.port; }
    void SetPort(int value) { target_.port = value; }

    // The class id text of the data interceptor; empty for none. Setting it disconnects and
    // takes the class's program id as `InterceptName` when the registry has one.
    std::string InterceptGUID() const;
    void SetInterceptGUID(std::string_view value);
    const std::string& InterceptName() const noexcept { return interceptName_; }
    // A different name disconnects; its class id is looked up (none: no interceptor).
    void SetInterceptName(std::string value);

    const std::shared_ptr<IObjectBroker>& ObjectBroker() const noexcept { return broker_; }
    void SetObjectBroker(std::shared_ptr<IObjectBroker> broker) { broker_ = std::move(broker); }

    // The largest block accepted from the server.
    std::size_t MaxBlockSize() const noexcept { return maxBlockSize_; }
    void SetMaxBlockSize(std::size_t value) { maxBlockSize_ = value; }

protected:
    void DoConnect() override;
    TransportRef MakeTransport() override;

private:
    void connectThroughBroker();

    SocketTarget target_;
    Guid interceptGuid_;
    std::string interceptName_;
    std::shared_ptr<IObjectBroker> broker_;
    std::size_t maxBlockSize_ = kDefaultMaxBlockSize;
};

} // namespace kv
