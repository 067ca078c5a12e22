#include "platform/socket/BlockChannel.h"

#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/VariantCodec.h"
#include "runtime/variant/Variant.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kv {
namespace {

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

bool BlockChannel::readAll(void* data, std::size_t size)
{
    auto* at = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd_, at, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void BlockChannel::writeAll(const void* data, std::size_t size)
{
    const auto* at = static_cast<const std::uint8_t*>(data);
    std::lock_guard lock(writing_);
    while (size > 0) {
        const ssize_t n = ::send(fd_, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw ESocketConnectionError("Error writing to socket");
        at += n;
        size -= static_cast<std::size_t>(n);
    }
}

DataBlockRef BlockChannel::read()
{
    std::uint8_t header[TDataBlock::kHeaderSize];
    if (!readAll(header, sizeof header)) return nullptr;
    std::int32_t signature = 0, size = 0;
    std::memcpy(&signature, header, 4);
    std::memcpy(&size, header + 4, 4);
    CheckBlockHeader(signature, size, maxBlockBytes_);
    std::vector<std::uint8_t> bytes(TDataBlock::kHeaderSize + static_cast<std::size_t>(size));
    std::memcpy(bytes.data(), header, sizeof header);
    if (!readAll(bytes.data() + sizeof header, static_cast<std::size_t>(size))) return nullptr;
    DataBlockRef block = TDataBlock::Create();
    block->InitFromBuffer(bytes.data(), bytes.size(), true, maxBlockBytes_);
    std::memset(bytes.data(), 0, bytes.size());   // it may carry log-on data, as the block's own stream does
    return block;
}

DataBlockRef BlockChannel::Send(const DataBlockRef& block, bool waitForResult)
{
    if (isErrorReply(*block) && errorMessage(*block) == kInvalidDataPacket) damaged_ = true;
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
    }
}

void BlockChannel::hangUp() noexcept
{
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
