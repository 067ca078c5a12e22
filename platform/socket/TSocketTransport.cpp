/*
 * Moves framed data blocks over one blocking socket descriptor. Send runs the interceptor's
 * DataOut and writes the whole stream; Receive reads a block whose header is checked first and
 * runs DataIn. A descriptor of -1 means disconnected, and every read failure closes it. An answer
 * found while a send fails is parked in early_ and handed out by the next Receive before anything
 * new is read.
 */
#include "platform/socket/TSocketTransport.h"

#include "platform/socket/SocketErrors.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kv {

namespace {

[[noreturn]] void raiseTransportError(int error)
{
    throw ESocketConnectionError(std::strerror(error));
}

} // namespace

TSocketTransport::TSocketTransport(SocketTarget target, std::string interceptGuid, std::size_t maxBlockSize)
    : target_(std::move(target)), interceptGuid_(std::move(interceptGuid)), maxBlockSize_(maxBlockSize)
{
}

TSocketTransport::~TSocketTransport() { close(); }

void TSocketTransport::close() noexcept
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TSocketTransport::SetConnected(bool value)
{
    // Setting the current state again does nothing; disconnecting only closes the descriptor.
    if (value == GetConnected()) return;
    if (!value) return close();
    if (target_.empty()) throw ESocketConnectionError("No address specified");
    fd_ = OpenClientSocket(target_);
}

IDataIntercept* TSocketTransport::intercept()
{
    // The flag is set before the attempt, so a class that fails to create is never asked again; an
    // empty class id is never tried.
    if (!interceptTried_ && !interceptGuid_.empty()) {
        interceptTried_ = true;
        try {
            intercept_ = CreateDataIntercept(Guid::parse(interceptGuid_));
        } catch (...) {
            intercept_.reset();   // runs without one
        }
    }
    return intercept_.get();
}

std::int32_t TSocketTransport::Send(const DataBlockRef& block)
{
    if (fd_ < 0) raiseTransportError(ENOTCONN);
    // DataOut runs before the stream is taken, so any change it makes to the block is what goes
    // out.
    if (IDataIntercept* interceptor = intercept()) interceptor->DataOut(*block);
    const auto stream = block->Stream();
    writeAll(stream->data(), stream->size());
    return 0;
}

void TSocketTransport::writeAll(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer show as EPIPE instead of a signal; short writes advance
        // the pointer and loop until every byte is out.
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            // A parked answer makes the send count as done and leaves the socket open for Receive
            // to hand it over; with none the socket is closed and the errno raised.
            if ((error == EPIPE || error == ECONNRESET) && (early_ = answerAlreadyHere())) return;
            close();
            raiseTransportError(error);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

DataBlockRef TSocketTransport::answerAlreadyHere() noexcept
{
    try {
        // A zero-time wait; any read failure gives null, so the send's own error is the one
        // raised.
        return waitReadable(false) ? readBlock() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

DataBlockRef TSocketTransport::Receive(bool waitForInput, std::int32_t)
{
    if (fd_ < 0) raiseTransportError(ENOTCONN);
    // std::exchange empties early_, so a parked answer is given out once; it was read without
    // DataIn, which runs on it below like on any other block.
    DataBlockRef block = early_ ? std::exchange(early_, nullptr) : readArrived(waitForInput);
    if (!block) return nullptr;
    if (IDataIntercept* interceptor = intercept()) interceptor->DataIn(*block);
    return block;
}

DataBlockRef TSocketTransport::readArrived(bool waitForInput)
{
    try {
        // A half-read block leaves the stream out of step, so any failure closes the socket before
        // it propagates.
        return waitReadable(waitForInput) ? readBlock() : nullptr;
    } catch (...) {
        close();
        throw;
    }
}

// Readable (or closed by the peer, which the read then reports); false when nothing is waiting.
bool TSocketTransport::waitReadable(bool waitForInput)
{
    pollfd p{fd_, POLLIN, 0};
    int ready;
    // A timeout of -1 waits without limit and 0 returns at once; an interrupted poll is retried.
    do ready = ::poll(&p, 1, waitForInput ? -1 : 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) raiseTransportError(errno);
    if (ready == 0) return false;
    // What the peer sent before it failed is read first: a refusal comes with its reason.
    if ((p.revents & POLLERR) && !(p.revents & POLLIN)) {
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
        // An error of zero falls through to true, and the read then reports what happened.
        if (error != 0) raiseTransportError(error);
    }
    return true;
}

DataBlockRef TSocketTransport::readBlock()
{
    std::int32_t signature = 0;
    readExact(&signature, sizeof signature);
    // The signature is checked before the size is even read, so a stream out of step fails at the
    // first field.
    if (!IsValidSignature(signature)) throwInvalidDataPacket();
    std::int32_t size = 0;
    readExact(&size, sizeof size);
    CheckBlockHeader(signature, size, maxBlockSize_);

    DataBlockRef block = TDataBlock::Create();
    block->SetSignature(signature);
    block->SetSize(static_cast<std::size_t>(size));
    // The payload goes after the kHeaderSize header bytes, whose fields the setters above filled.
    readExact(block->Memory() + TDataBlock::kHeaderSize, static_cast<std::size_t>(size));
    return block;
}

void TSocketTransport::readExact(void* buffer, std::size_t size)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t n = ::recv(fd_, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) raiseTransportError(errno);
        // Zero bytes from recv means the peer closed in the middle of a block.
        if (n == 0) throw ESocketConnectionError(std::string(kErrorReadingFromSocket));
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace kv
