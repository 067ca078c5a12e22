#include "server/host/PeerLink.h"

#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/BlockChannel.h"
#include "server/host/PeerHello.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

namespace kv::host {
namespace {

void setWaits(int fd, std::chrono::milliseconds limit)
{
    timeval wait{};
    wait.tv_sec = static_cast<time_t>(limit.count() / 1000);
    wait.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

} // namespace

PeerLink::PeerLink(const SocketTarget& target, const PeerAnswerNames& answerNames, const PeerKey& key,
                   const PeerHelloIdentity& identity, std::string_view classKey, const PeerLinkOptions& options)
    : fd_(OpenClientSocket(target, options.connectTimeout))
{
    try {
        channel_ = std::make_shared<BlockChannel>(fd_, options.maxBlockBytes);
        setWaits(fd_, options.connectTimeout);
        SayHello(*channel_, key, identity.serverName, identity.originalCreator, identity.originalCaller, answerNames);
        setWaits(fd_, options.callTimeout);
        // The other daemon may call back on objects we pass; none are made here for it.
        interpreter_ = std::make_unique<TDataBlockInterpreter>(channel_, "Sockets", LocalObjectFactory{},
                                                               InterpreterLimits{options.maxBlockBytes, 1024});
        channel_->setInterpreter(interpreter_.get());
        remote_ = interpreter_->SendCreateObject(classKey).objectAs<TDataDispatch>();
        if (!remote_) throw EPeerHelloRefused("el otro servidor no dio el objeto " + std::string(classKey));
    } catch (...) {
        remote_.reset();
        interpreter_.reset();
        ::close(fd_);
        throw;
    }
}

PeerLink::~PeerLink()
{
    // The remote object is freed while the connection is still up (a dead one is not waited for).
    remote_.reset();
    interpreter_.reset();
    channel_->hangUp();
    ::close(fd_);
}

void PeerLink::invoke(DispId id, std::span<const Variant> args)
{
    std::lock_guard lock(calling_);
    // Copies of by-reference arguments still point at the caller's storage.
    std::vector<Variant> wire(args.rbegin(), args.rend());
    Variant result;
    ExcepInfo excep;
    if (const HResult hr = remote_->Invoke(id, DISPATCH_METHOD, wire, &result, &excep); Failed(hr))
        raiseInvokeFailure(hr, excep);
}

} // namespace kv::host
