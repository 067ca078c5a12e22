#pragma once
// The socket connection's transport: a blocking client socket to a TCP port or a Unix socket.
// A received block's header is checked before anything is allocated for its payload: a bad
// signature, a negative size or one above the block cap is "Invalid data packet"; a peer that
// stops sending in the middle of a block is "Error reading from socket". Either leaves the
// stream out of step, so the socket is closed with the failure.
//
// A peer that answers before it reads (a server refusing the connection, say) may have closed
// by the time a request goes out: the send fails, but its answer is already here. That answer is
// kept and given to the next Receive, so the caller reads the peer's reason, not "Broken pipe".
//
// The data interceptor, when a class id is set, is made once on first need; a class that cannot
// be made is not asked again, and the transport runs without one.

#include "platform/socket/IDataIntercept.h"
#include "platform/socket/ITransport.h"
#include "platform/socket/SocketTarget.h"

#include <string>

namespace kv {

inline constexpr std::string_view kErrorReadingFromSocket = "Error reading from socket";

class TSocketTransport : public ITransport {
public:
    TSocketTransport(SocketTarget target, std::string interceptGuid, std::size_t maxBlockSize = kDefaultMaxBlockSize);
    ~TSocketTransport() override;
    TSocketTransport(const TSocketTransport&) = delete;
    TSocketTransport& operator=(const TSocketTransport&) = delete;

    int GetWaitEvent() override { return fd_; }
    bool GetConnected() const override { return fd_ >= 0; }
    // Connecting needs a path, an address or a host: else "No address specified".
    void SetConnected(bool value) override;
    DataBlockRef Receive(bool waitForInput, std::int32_t context) override;
    std::int32_t Send(const DataBlockRef& block) override;

    const SocketTarget& Target() const noexcept { return target_; }

private:
    DataBlockRef readArrived(bool waitForInput);
    bool waitReadable(bool waitForInput);
    DataBlockRef readBlock();
    void readExact(void* buffer, std::size_t size);
    void writeAll(const std::uint8_t* data, std::size_t size);
    DataBlockRef answerAlreadyHere() noexcept;
    void close() noexcept;
    IDataIntercept* intercept();

    SocketTarget target_;
    std::string interceptGuid_;
    std::size_t maxBlockSize_;
    int fd_ = -1;
    DataBlockRef early_;   // an answer that came before its request could be sent
    std::shared_ptr<IDataIntercept> intercept_;
    bool interceptTried_ = false;
};

} // namespace kv
