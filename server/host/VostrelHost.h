#pragma once
// The listening side of the host daemon: TCP and a Unix socket, a connection (reader thread) per
// accepted peer, a bounded worker pool for the calls, and the objects the peers create: only
// classes the library marked creatable over sockets, each a handle of the ComPlusHost activated
// per call with the identity the transport proved.
//
// Each transport has slots of its own, so a flood on one never locks the other out: TCP up to
// MaxConnections, at most MaxConnectionsPerAddress from one address; the Unix socket up to
// MaxUnixConnections, at most MaxUnixConnectionsPerAccount from one account (its peer credentials).
// The objects made for one address (MaxObjectsPerAddress) or one account (MaxObjectsPerAccount)
// are capped across all its connections, beside each connection's own MaxObjects.
//
// Stopping (requestStop, safe from a signal handler) closes the listeners and removes the socket
// file, refuses new calls, lets the calls in flight reply (bounded), then ends every connection,
// which releases its objects.

#include "platform/socket/TDataBlockInterpreter.h"
#include "server/host/CallGate.h"
#include "server/host/HostSettings.h"
#include "server/host/ObjectQuota.h"
#include "server/host/PeerCaller.h"

#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>

namespace kv {
class ComPlusHost;
}

namespace kv::host {

KV_EXCEPTION_CLASS(EHostStart, Exception);

class HeldSessions;
class HostConnection;
class PeerKey;
class WorkerPool;

class VostrelHost {
public:
    // Without a peer key, every peer hello is refused.
    VostrelHost(HostSettings settings, std::shared_ptr<ComPlusHost> host, std::unordered_set<Guid> creatable,
                std::shared_ptr<const PeerKey> peerKey = nullptr);
    ~VostrelHost();
    VostrelHost(const VostrelHost&) = delete;
    VostrelHost& operator=(const VostrelHost&) = delete;

    // Binds the listeners; EHostStart when an address is taken or a socket cannot be made, and when
    // another daemon answers on the Unix socket (a socket file nobody answers on is replaced).
    void listen();
    int port() const noexcept { return port_; }

    // Accepts and serves until requestStop, then stops as described above.
    void serve();
    void requestStop() noexcept;

    // How long stopping waits for the calls in flight.
    void setStopGrace(std::chrono::milliseconds grace) { stopGrace_ = grace; }

private:
    // Who holds a slot: an account over the Unix socket, an address over TCP.
    struct Peer {
        bool local = false;
        std::string who;
        bool operator==(const Peer&) const = default;
    };
    struct Served {
        Peer peer;
        std::unique_ptr<HostConnection> connection;
    };

    void accept(int listener, bool local);
    bool hasRoomFor(const Peer& peer) const;
    void refuse(int fd, const char* message);
    std::shared_ptr<IDispatchObj> create(const Guid& clsid, const CallerInfo& caller, const Peer& peer,
                                         const std::shared_ptr<HeldSessions>& sessions);
    void reapFinished();
    void closeListeners() noexcept;
    void stopConnections();

    const HostSettings settings_;
    const std::shared_ptr<ComPlusHost> host_;
    const std::unordered_set<Guid> creatable_;
    const std::shared_ptr<const PeerKey> peerKey_;
    const PeerPolicy policy_;
    std::chrono::milliseconds stopGrace_{30000};
    int tcp_ = -1;
    int unix_ = -1;
    int stop_ = -1;   // an eventfd
    int ended_ = -1;  // an eventfd: a connection ended, its slot may be taken back
    int port_ = 0;
    CallGate gate_;
    std::unique_ptr<WorkerPool> workers_;
    ObjectQuota quota_;
    std::list<Served> connections_;
};

} // namespace kv::host
