#include "server/host/HostConnection.h"

#include "platform/socket/SocketErrors.h"
#include "platform/socket/BlockChannel.h"
#include "server/host/CallGate.h"
#include "server/host/HeldSessions.h"
#include "server/host/HostInterpreter.h"
#include "server/host/HostMessages.h"
#include "server/host/PeerHelloServer.h"
#include "server/host/WorkerPool.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace kv::host {

HostConnection::HostConnection(int fd, LocalObjectFactory factory, std::shared_ptr<PeerHelloServer> hello,
                               InterpreterLimits limits, ChannelLimits channelLimits, WorkerPool& workers,
                               CallGate& gate, std::function<void()> ended, std::shared_ptr<const HeldSessions> sessions,
                               ConnectionDeadlines deadlines)
    : fd_(fd), factory_(std::move(factory)), hello_(std::move(hello)), limits_(limits), channelLimits_(channelLimits),
      ended_(std::move(ended)), sessions_(std::move(sessions)), deadlines_(deadlines),
      accepted_(std::chrono::steady_clock::now()), workers_(workers), gate_(gate), reader_(&HostConnection::serve, this)
{
}

HostConnection::~HostConnection()
{
    close();
    reader_.join();
    ::close(fd_);
}

void HostConnection::close() noexcept
{
    ::shutdown(fd_, SHUT_RDWR);
}

void HostConnection::serveOne(BlockChannel& channel, TDataBlockInterpreter& interpreter, const DataBlockRef& block)
{
    if (!gate_.enter()) {
        // A free needs no answer; the objects go with the connection anyway.
        if ((block->Signature() & asMask) != asFreeObject) channel.sendError(kHostStopping);
        channel.flush();
        return;
    }
    workers_.run([&] {
        try {
            interpreter.InterpretBlock(block);
        } catch (...) {
            // An error block from the peer: the request is over.
        }
    });
    // The reply goes out before the call counts as done: a stopping host waits for it, and must
    // not close the connection while the answer is still kept.
    try {
        channel.flush();
    } catch (...) {
        gate_.leave();
        throw;
    }
    gate_.leave();
}

// A signed-on client may leave its session open between calls (over lunch), still not for ever.
// Anyone may make an object without signing on, so objects alone earn no more than IdleTimeout,
// and no more than what is left of the connection's lifetime.
std::chrono::milliseconds HostConnection::idleTimeout(const HostInterpreter& interpreter) const
{
    const bool session = sessions_->any() || (hello_->isPeer() && interpreter.HoldsObjects());
    if (session) return deadlines_.sessionIdleTimeout;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(accepted_ + deadlines_.unsignedLifetime -
                                                                   std::chrono::steady_clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), channelLimits_.idleTimeout);
}

void HostConnection::serve() noexcept
{
    try {
        auto channel = std::make_shared<BlockChannel>(fd_, channelLimits_);
        channel->deferWrites();
        // Declared after the channel: the objects it keeps go before the channel does.
        HostInterpreter interpreter(channel, factory_, limits_, *hello_);
        channel->setInterpreter(&interpreter);
        while (!channel->damaged()) {
            const std::chrono::milliseconds wait = idleTimeout(interpreter);
            if (wait.count() == 0) break;   // the lifetime passed: closed between calls
            channel->setIdleTimeout(wait);
            DataBlockRef block;
            try {
                block = channel->read();
            } catch (const EInvalidDataPacket&) {
                channel->sendError(std::string(kInvalidDataPacket));
                channel->flush();
                break;
            }
            if (!block) break;
            serveOne(*channel, interpreter, block);
        }
    } catch (...) {
        // A reply not taken in time, or the connection gone: it ends either way.
    }
    // Finished before the peer can see the end: a newcomer it lets in finds the slot free.
    finished_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    if (ended_) ended_();
}

} // namespace kv::host
