#pragma once
// The accepting side of the peer hello, one per connection. Until a good hello the connection's
// caller is what the transport proved; after it, the calls run as a peer server's on behalf of its
// own caller: trusted, forwarded, with the original creator and caller the hello carried (the
// direct caller and creator stay what the transport proved: nothing over TCP).
//
// Refused, and the connection ended: a hello on a daemon without a peer key, one after any other
// request, a second one, one out of order, one that names this server as the caller (a relayed
// copy of this daemon's own hello), and one whose MAC does not prove the key.

#include "runtime/complus/ObjectContext.h"
#include "server/host/PeerHello.h"

#include <memory>
#include <mutex>
#include <optional>

namespace kv::host {

class PeerHelloServer {
public:
    // `key` may be null: every hello is then refused. `serverName` is this daemon's.
    PeerHelloServer(std::shared_ptr<const PeerKey> key, std::string serverName, CallerInfo transportCaller);

    // A request other than a hello came: no hello is taken after it.
    void noteOtherRequest();
    // Reads one hello request from `block` and writes the reply's payload into it (cleared first).
    // EPeerHelloRefused with the reason, for the log; every later hello is then refused as well.
    void answer(IBlockData& block);

    // The caller that objects made on this connection run for.
    CallerInfo caller() const;
    bool isPeer() const;
    // The server name the peer gave (empty before its first hello); for the log.
    std::string peerName() const;

private:
    enum class State { Fresh, Challenged, Peer, Closed };

    void challenge(IBlockData& block);
    void confirm(IBlockData& block);

    const std::shared_ptr<const PeerKey> key_;
    const std::string serverName_;
    mutable std::mutex mutex_;
    State state_ = State::Fresh;
    CallerInfo caller_;
    HelloTranscript transcript_;
};

} // namespace kv::host
