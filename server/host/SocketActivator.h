#pragma once
// How this daemon reaches the session object of another server: the server's name leads to its
// [Peers] entry, else to the name itself at the protocol's port 211. Each handle opens its own
// connection (connect time-out, peer hello with the original identities of the call being served,
// the class made there by program id) and holds it, with the one remote object, until the handle
// goes. The daemon that answers must give the name asked for or another name [Peers] lists at the
// same address. An empty name, or a server that cannot be reached or fails the hello, raises
// ERemoteActivationError; nothing ever falls back to this computer. Its handles share one
// PeerCallShare (options.peerWorkers places): a wait on another server beyond it is refused at once.

#include "runtime/complus/RemoteActivator.h"
#include "server/host/HostSettings.h"
#include "server/host/PeerLink.h"

#include <map>
#include <memory>
#include <string>

namespace kv::host {

class PeerCallShare;
class PeerKey;

class SocketActivator final : public RemoteActivator {
public:
    SocketActivator(std::shared_ptr<const PeerKey> key, std::string thisServer, std::map<std::string, PeerAddress> peers,
                    PeerLinkOptions options);

    std::unique_ptr<ObjectHandle> createHandle(std::string_view serverName, std::string_view classKey) override;

    // Where a server's daemon listens.
    PeerAddress addressOf(std::string_view serverName) const;
    // The names the daemon at `address` may answer with when `serverName` is asked for: that name
    // and every name [Peers] lists at the same address.
    PeerAnswerNames answerNamesAt(std::string_view serverName, const PeerAddress& address) const;

private:
    const std::shared_ptr<const PeerKey> key_;
    const std::string thisServer_;
    const std::map<std::string, PeerAddress> peers_;   // by upper-cased server name
    const PeerLinkOptions options_;
    const std::shared_ptr<PeerCallShare> share_;
};

} // namespace kv::host
