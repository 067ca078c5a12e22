#pragma once
// The blocks of one accepted socket: read whole with their header checked, and written whole. It is
// also what the connection's interpreter sends through, and it notes when the interpreter answered
// a damaged block, so that the connection is closed after that answer instead of reading on from a
// stream it can no longer trust. A reply that never comes (the peer gone, or a deadline passed)
// hangs up too: a late reply must never be taken for the answer to the next request.
//
// What a peer can hold is bounded: a block must arrive whole within a deadline from its first
// byte (a slow drip does not restart it), the wait for a block's first byte may be bounded too
// (idle), the payload buffer grows with the bytes that really arrive (never from the size the
// header announces), and a block must be written whole within a deadline, after which the
// connection is hung up.

#include "platform/socket/ISendDataBlock.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class TDataBlockInterpreter;

// A zero time-out is no limit (a blocking call then still honours the socket's own time-outs).
struct ChannelLimits {
    std::size_t maxBlockBytes = kDefaultMaxBlockSize;
    std::chrono::milliseconds blockTimeout{30000};   // a block arrives whole, from its first byte
    std::chrono::milliseconds idleTimeout{0};        // the wait for a block's first byte
    std::chrono::milliseconds sendTimeout{30000};    // a block is written whole
};

class BlockChannel final : public ISendDataBlock {
public:
    BlockChannel(int fd, std::size_t maxBlockBytes);
    BlockChannel(int fd, const ChannelLimits& limits) : fd_(fd), limits_(limits) {}

    // The interpreter that serves the peer's requests while a reply is awaited.
    void setInterpreter(TDataBlockInterpreter* interpreter) { interpreter_ = interpreter; }

    // From now on, blocks sent without waiting for a reply are kept until flush(), and a hang-up
    // asked for meanwhile follows them: the thread that serves a request never waits on the
    // peer's socket, the connection's own thread writes.
    void deferWrites() { deferring_ = true; }
    // The wait for the next block's first byte from now on (zero: no limit).
    void setIdleTimeout(std::chrono::milliseconds timeout) { limits_.idleTimeout = timeout; }
    // From now on every wait on the peer (a block's first byte, the rest of it, a write) ends by
    // `until` at the latest, whatever the peer sends meanwhile: a call bounded as a whole, which a
    // peer dripping bytes cannot stretch. nullopt: only the limits' own deadlines.
    void setDeadline(std::optional<std::chrono::steady_clock::time_point> until) { until_ = until; }
    // Writes what was kept, within the send deadline; ESocketConnectionError (the connection hung
    // up) when the peer does not take it in time.
    void flush();

    // The next block; nullptr at the end of the stream, on a short read or when a deadline passed.
    // EInvalidDataPacket for a bad header (nothing of its payload is read).
    DataBlockRef read();
    DataBlockRef Send(const DataBlockRef& block, bool waitForResult) override;
    // An error reply carrying `message`, sent outside any request.
    void sendError(const std::string& message);

    bool damaged() const noexcept { return damaged_; }
    // Ends the stream both ways: the reader (this side's or the peer's) sees its end.
    void hangUp() noexcept;

private:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    Deadline deadlineIn(std::chrono::milliseconds limit) const;
    bool waitFor(short event, const Deadline& deadline);
    std::size_t receiveSome(void* data, std::size_t size, const Deadline& deadline);
    bool receiveAll(void* data, std::size_t size, const Deadline& deadline);
    bool receivePayload(std::vector<std::uint8_t>& bytes, std::size_t total, const Deadline& deadline);
    void writeAll(const void* data, std::size_t size);

    const int fd_;
    ChannelLimits limits_;
    Deadline until_;
    TDataBlockInterpreter* interpreter_ = nullptr;
    std::mutex writing_;
    std::atomic<bool> damaged_{false};
    bool deferring_ = false;
    bool hangUpAfterFlush_ = false;
    std::vector<DataBlockRef> kept_;
};

} // namespace kv
