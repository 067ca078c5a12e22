#include "server/host/HostConnection.h"

#include "platform/socket/SocketErrors.h"
#include "platform/socket/BlockChannel.h"
#include "server/host/CallGate.h"
#include "server/host/HostInterpreter.h"
#include "server/host/HostMessages.h"
#include "server/host/WorkerPool.h"

#include <sys/socket.h>
#include <unistd.h>

namespace kv::host {

HostConnection::HostConnection(int fd, LocalObjectFactory factory, std::shared_ptr<PeerHelloServer> hello,
                               InterpreterLimits limits, WorkerPool& workers, CallGate& gate)
    : fd_(fd), factory_(std::move(factory)), hello_(std::move(hello)), limits_(limits), workers_(workers), gate_(gate),
      reader_(&HostConnection::serve, this)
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

void HostConnection::serve() noexcept
{
    try {
        auto channel = std::make_shared<BlockChannel>(fd_, limits_.maxBlockSize);
        // Declared after the channel: the objects it keeps go before the channel does.
        HostInterpreter interpreter(channel, factory_, limits_, *hello_);
        channel->setInterpreter(&interpreter);
        while (!channel->damaged()) {
            DataBlockRef block;
            try {
                block = channel->read();
            } catch (const EInvalidDataPacket&) {
                channel->sendError(std::string(kInvalidDataPacket));
                break;
            }
            if (!block) break;
            if (!gate_.enter()) {
                // A free needs no answer; the objects go with the connection anyway.
                if ((block->Signature() & asMask) != asFreeObject) channel->sendError(kHostStopping);
                continue;
            }
            workers_.run([&] {
                try {
                    interpreter.InterpretBlock(block);
                } catch (...) {
                    // An error block from the peer, or a reply that could not be written: the
                    // request is over either way.
                }
            });
            gate_.leave();
        }
    } catch (...) {
    }
    ::shutdown(fd_, SHUT_RDWR);
    finished_ = true;
}

} // namespace kv::host
