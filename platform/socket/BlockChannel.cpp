#include "platform/socket/BlockChannel.h"

#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/VariantCodec.h"
#include "runtime/variant/Variant.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kv {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::int64_t kMaxPollMs = 60000;   // poll's own limit is an int; the deadline is rechecked

// Not dropped as a dead store before the buffer is freed.
void wipe(std::vector<std::uint8_t>& bytes)
{
    ::explicit_bzero(bytes.data(), bytes.size());
}

ChannelLimits withMaxBlockBytes(std::size_t maxBlockBytes)
{
    ChannelLimits limits;
    limits.maxBlockBytes = maxBlockBytes;
    return limits;
}

bool isErrorReply(const IBlockData& block)
{
    return IsReplySignature(block.Signature()) && (block.Signature() & asMask) == asError;
}

// The message of an error reply the interpreter wrote; its read position is still at the start.
std::string errorMessage(IBlockData& block)
{
    try {
        return VarToStr(ReadVariant(block, nullptr));
    } catch (...) {
        return {};
    }
}

} // namespace

BlockChannel::BlockChannel(int fd, std::size_t maxBlockBytes) : fd_(fd), limits_(withMaxBlockBytes(maxBlockBytes)) {}

// The sooner of `limit` from now (none when zero) and the whole call's deadline.
BlockChannel::Deadline BlockChannel::deadlineIn(std::chrono::milliseconds limit) const
{
    Deadline own;
    if (limit.count() > 0) own = std::chrono::steady_clock::now() + limit;
    if (!until_) return own;
    return own ? std::min(*own, *until_) : until_;
}

// Waits until the socket is ready for `event` (or ended); false when the deadline passed first.
bool BlockChannel::waitFor(short event, const Deadline& deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{fd_, event, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left.count(), kMaxPollMs)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;   // the call that follows reports it
    }
}

// Some bytes, at most `size`; 0 at the end of the stream, on an error or when the deadline passed.
std::size_t BlockChannel::receiveSome(void* data, std::size_t size, const Deadline& deadline)
{
    for (;;) {
        if (deadline && !waitFor(POLLIN, deadline)) return 0;
        const ssize_t n = ::recv(fd_, data, size, deadline ? MSG_DONTWAIT : 0);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && (errno == EINTR || (deadline && (errno == EAGAIN || errno == EWOULDBLOCK)))) continue;
        return 0;
    }
}

bool BlockChannel::receiveAll(void* data, std::size_t size, const Deadline& deadline)
{
    auto* at = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const std::size_t n = receiveSome(at, size, deadline);
        if (n == 0) return false;
        at += n;
        size -= n;
    }
    return true;
}

// Reads the payload after the header already in `bytes`, growing the buffer with what arrived so
// far (at most twice it, plus a chunk), so that a header announcing much and sending little costs
// little. A buffer outgrown is wiped before it goes: it may carry log-on data.
bool BlockChannel::receivePayload(std::vector<std::uint8_t>& bytes, std::size_t total, const Deadline& deadline)
{
    std::size_t have = bytes.size();
    while (have < total) {
        if (have == bytes.size()) {
            std::vector<std::uint8_t> larger(std::min(total, std::max(2 * have, have + kReadChunk)));
            std::memcpy(larger.data(), bytes.data(), have);
            wipe(bytes);
            bytes.swap(larger);
        }
        const std::size_t n = receiveSome(bytes.data() + have, bytes.size() - have, deadline);
        if (n == 0) return false;
        have += n;
    }
    return true;
}

void BlockChannel::writeAll(const void* data, std::size_t size)
{
    const auto* at = static_cast<const std::uint8_t*>(data);
    const Deadline deadline = deadlineIn(limits_.sendTimeout);
    std::lock_guard lock(writing_);
    while (size > 0) {
        const ssize_t n = ::send(fd_, at, size, MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0));
        if (n > 0) {
            at += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const bool full = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (full && deadline && waitFor(POLLOUT, deadline)) continue;
        // A peer that does not take its reply in time loses its connection.
        if (full) hangUp();
        throw ESocketConnectionError("Error writing to socket");
    }
}

DataBlockRef BlockChannel::read()
{
    std::vector<std::uint8_t> bytes(TDataBlock::kHeaderSize);
    // The wait for the first byte is the idle wait; from it, the whole block has its own deadline.
    if (!receiveAll(bytes.data(), 1, deadlineIn(limits_.idleTimeout))) return nullptr;
    const Deadline deadline = deadlineIn(limits_.blockTimeout);
    if (!receiveAll(bytes.data() + 1, bytes.size() - 1, deadline)) return nullptr;
    std::int32_t signature = 0, size = 0;
    std::memcpy(&signature, bytes.data(), 4);
    std::memcpy(&size, bytes.data() + 4, 4);
    CheckBlockHeader(signature, size, limits_.maxBlockBytes);
    const bool whole = receivePayload(bytes, TDataBlock::kHeaderSize + static_cast<std::size_t>(size), deadline);
    DataBlockRef block;
    if (whole) {
        block = TDataBlock::Create();
        block->InitFromBuffer(bytes.data(), bytes.size(), true, limits_.maxBlockBytes);
    }
    wipe(bytes);   // it may carry log-on data, as the block's own stream does
    return block;
}

DataBlockRef BlockChannel::Send(const DataBlockRef& block, bool waitForResult)
{
    if (isErrorReply(*block) && errorMessage(*block) == kInvalidDataPacket) damaged_ = true;
    if (deferring_ && !waitForResult) {
        kept_.push_back(block);
        return nullptr;
    }
    flush();
    const auto stream = block->Stream();
    writeAll(stream->data(), stream->size());
    if (!waitForResult) return nullptr;
    // A call back to the peer: its own requests that come before the reply are served first.
    for (;;) {
        DataBlockRef next;
        try {
            next = read();
        } catch (...) {
            hangUp();
            throw;
        }
        if (!next) {
            hangUp();
            throw ESocketConnectionError("Error reading from socket");
        }
        if (IsReplySignature(next->Signature())) return next;
        if (!interpreter_) throw EInterpreterError("Expected return value not received");
        interpreter_->InterpretBlock(next);
        flush();   // the peer waits for this answer before it sends the reply awaited here
    }
}

void BlockChannel::flush()
{
    std::vector<DataBlockRef> blocks;
    blocks.swap(kept_);
    for (const DataBlockRef& block : blocks) {
        const auto stream = block->Stream();
        writeAll(stream->data(), stream->size());
    }
    if (hangUpAfterFlush_) {
        hangUpAfterFlush_ = false;
        ::shutdown(fd_, SHUT_RDWR);
    }
}

void BlockChannel::hangUp() noexcept
{
    if (!kept_.empty()) {
        hangUpAfterFlush_ = true;
        return;
    }
    ::shutdown(fd_, SHUT_RDWR);
}

void BlockChannel::sendError(const std::string& message)
{
    DataBlockRef block = TDataBlock::Create();
    WriteVariant(*block, Variant(message), nullptr);
    block->SetSignature(ResultSig | asError);
    Send(block, false);
}

} // namespace kv
