#include "server/host/PeerLink.h"

#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/BlockChannel.h"
#include "server/host/PeerCallShare.h"
#include "server/host/PeerHello.h"

#include <unistd.h>

#include <vector>

namespace kv::host {

PeerLink::PeerLink(const SocketTarget& target, const PeerAnswerNames& answerNames, const PeerKey& key,
                   const PeerHelloIdentity& identity, std::string_view classKey, const PeerLinkOptions& options,
                   std::shared_ptr<PeerCallShare> share)
    : callTimeout_(options.callTimeout), share_(std::move(share))
{
    // One deadline from the first connect attempt to the object made there: a daemon that answers
    // the hello a byte at a time gains nothing by it.
    const auto openBy = std::chrono::steady_clock::now() + options.connectTimeout;
    fd_ = OpenClientSocket(target, options.connectTimeout);
    try {
        channel_ = std::make_shared<BlockChannel>(fd_, options.maxBlockBytes);
        channel_->setDeadline(openBy);
        SayHello(*channel_, key, identity.serverName, identity.originalCreator, identity.originalCaller, answerNames);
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
    // The remote object is freed while the connection is still up (a dead one is not waited for,
    // nor one that takes no more bytes).
    channel_->setDeadline(std::chrono::steady_clock::now() + callTimeout_);
    remote_.reset();
    interpreter_.reset();
    channel_->hangUp();
    ::close(fd_);
}

void PeerLink::invoke(DispId id, std::span<const Variant> args)
{
    // Taken before the lock: a worker waiting for another call on this link waits on the peer too.
    const PeerCallShare::Place place = share_->take();
    std::lock_guard lock(calling_);
    channel_->setDeadline(std::chrono::steady_clock::now() + callTimeout_);
    // Copies of by-reference arguments still point at the caller's storage.
    std::vector<Variant> wire(args.rbegin(), args.rend());
    Variant result;
    ExcepInfo excep;
    if (const HResult hr = remote_->Invoke(id, DISPATCH_METHOD, wire, &result, &excep); Failed(hr))
        raiseInvokeFailure(hr, excep);
}

} // namespace kv::host
