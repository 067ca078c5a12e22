#pragma once
// The blocks of one accepted socket: read whole with their header checked before the payload is
// allocated, and written whole. It is also what the connection's interpreter sends through, and it
// notes when the interpreter answered a damaged block, so that the connection is closed after that
// answer instead of reading on from a stream it can no longer trust. A reply that never comes (the
// peer gone, or the socket's receive time-out passed) hangs up too: a late reply must never be
// taken for the answer to the next request.

#include "platform/socket/ISendDataBlock.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace kv {

class TDataBlockInterpreter;

class BlockChannel final : public ISendDataBlock {
public:
    BlockChannel(int fd, std::size_t maxBlockBytes) : fd_(fd), maxBlockBytes_(maxBlockBytes) {}

    // The interpreter that serves the peer's requests while a reply is awaited.
    void setInterpreter(TDataBlockInterpreter* interpreter) { interpreter_ = interpreter; }

    // The next block; nullptr at the end of the stream or on a short read. EInvalidDataPacket for a
    // bad header (nothing of its payload is read).
    DataBlockRef read();
    DataBlockRef Send(const DataBlockRef& block, bool waitForResult) override;
    // An error reply carrying `message`, sent outside any request.
    void sendError(const std::string& message);

    bool damaged() const noexcept { return damaged_; }
    // Ends the stream both ways: the reader (this side's or the peer's) sees its end.
    void hangUp() noexcept;

private:
    bool readAll(void* data, std::size_t size);
    void writeAll(const void* data, std::size_t size);

    const int fd_;
    const std::size_t maxBlockBytes_;
    TDataBlockInterpreter* interpreter_ = nullptr;
    std::mutex writing_;
    std::atomic<bool> damaged_{false};
};

} // namespace kv
