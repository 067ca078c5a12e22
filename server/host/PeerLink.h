#pragma once
// One connection of this daemon to another server's daemon, opened for one handle: connected, the
// peer hello said (the answering daemon must be the server asked for), then one object of the
// class made there by its program id, all within one deadline (the connect time-out). Each call
// then has one deadline of its own (the call time-out) from its sending to its whole reply: a
// peer that answers a byte at a time cannot stretch it. Every wait holds a place of the peer
// call share, or is refused at once. A call that outlives its deadline, or finds the connection
// gone, raises, and the connection is dropped for good (a late reply is never read as the next
// call's).

#include "platform/socket/SocketTarget.h"
#include "runtime/com/IDispatchObj.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace kv {
class BlockChannel;
class TDataBlockInterpreter;
}

namespace kv::host {

class PeerCallShare;
class PeerKey;

struct PeerLinkOptions {
    std::chrono::milliseconds connectTimeout{5000};   // connect, hello and the object there, together
    std::chrono::milliseconds callTimeout{15000};     // one call, from its sending to its whole reply
    std::size_t maxBlockBytes = std::size_t(16) << 20;
    std::size_t peerWorkers = 4;                      // calls that may wait on other servers at once
};

// Who opens the link: this server's name and the original identities of the call it serves.
struct PeerHelloIdentity {
    std::string serverName;
    std::string originalCreator;
    std::string originalCaller;
};

// Whom the link is for: the names the daemon at the target may answer with (the server asked for
// and its other names at the same address); any other answer ends the link before this side
// proves the key.
using PeerAnswerNames = std::vector<std::string>;

class PeerLink {
public:
    // ESocketConnectionError when the daemon cannot be reached in time, EPeerHelloRefused when the
    // hello fails, the other daemon's message when it cannot make the class. The caller holds a
    // place of `share` while the link opens; each call takes its own.
    PeerLink(const SocketTarget& target, const PeerAnswerNames& answerNames, const PeerKey& key,
             const PeerHelloIdentity& identity, std::string_view classKey, const PeerLinkOptions& options,
             std::shared_ptr<PeerCallShare> share);
    ~PeerLink();
    PeerLink(const PeerLink&) = delete;
    PeerLink& operator=(const PeerLink&) = delete;

    // Calls method `id` of the remote object with `args` in natural order (by-ref variants receive
    // the outputs). A failure there is raised here with its message; so is a full share.
    void invoke(DispId id, std::span<const Variant> args);

private:
    const std::chrono::milliseconds callTimeout_;
    const std::shared_ptr<PeerCallShare> share_;
    int fd_ = -1;
    std::shared_ptr<BlockChannel> channel_;
    std::unique_ptr<TDataBlockInterpreter> interpreter_;
    std::shared_ptr<IDispatchObj> remote_;
    std::mutex calling_;
};

} // namespace kv::host
