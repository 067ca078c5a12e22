/*
 * Turns a server name into a handle whose object lives on another daemon. addressOf resolves the
 * name, answerNamesAt gathers the names the answering daemon may give, and createHandle holds a
 * place from the shared PeerCallShare while it opens a PeerLink carrying the current call's
 * identities. The resulting handle makes PeerSessionProxy objects over that one link.
 */
#include "server/host/SocketActivator.h"

#include "platform/socket/SocketTarget.h"
#include "runtime/complus/ComPlusErrors.h"
#include "runtime/text/Text.h"
#include "server/host/PeerCallShare.h"
#include "server/host/PeerKey.h"
#include "server/host/PeerSessionProxy.h"

namespace kv::host {
namespace {

// The identities a forwarded call carries: those of the call this server is serving now.
PeerHelloIdentity identityFor(const std::string& thisServer)
{
    PeerHelloIdentity identity{thisServer, {}, {}};
    // Outside any call being served, the original creator and caller stay empty.
    if (const ObjectContext* context = ObjectContext::Current()) {
        identity.originalCreator = context->CallerIdentity(OriginalCreator);
        identity.originalCaller = context->CallerIdentity(OriginalCaller);
    }
    return identity;
}

} // namespace

SocketActivator::SocketActivator(std::shared_ptr<const PeerKey> key, std::string thisServer,
                                 std::map<std::string, PeerAddress> peers, PeerLinkOptions options)
    : key_(std::move(key)), thisServer_(std::move(thisServer)), peers_(std::move(peers)), options_(options),
      share_(std::make_shared<PeerCallShare>(options.peerWorkers))
{
}

PeerAddress SocketActivator::addressOf(std::string_view serverName) const
{
    const std::string name = text::trim(serverName);
    // The lookup is by the trimmed, upper-cased name, so " srv2 " finds the SRV2 entry. The
    // fallback keeps the name's own case at kDefaultSocketPort.
    if (const auto found = peers_.find(text::asciiUpper(name)); found != peers_.end()) return found->second;
    return PeerAddress{name, kDefaultSocketPort};
}

// A server may be asked for by another of its names (the refresh walk asks by address): [Peers]
// entries at the same address are the same daemon.
PeerAnswerNames SocketActivator::answerNamesAt(std::string_view serverName, const PeerAddress& address) const
{
    // The name asked for comes first; a name listed at the same address is added again, so one
    // name may appear twice.
    PeerAnswerNames names{text::trim(serverName)};
    for (const auto& [name, listed] : peers_)
        if (listed == address) names.push_back(name);
    return names;
}

std::unique_ptr<ObjectHandle> SocketActivator::createHandle(std::string_view serverName, std::string_view classKey)
{
    const std::string what = "Remote activation of " + std::string(classKey);
    if (text::trim(serverName).empty()) throw ERemoteActivationError(what + ": no server name");
    if (!key_) throw ERemoteActivationError(what + ": no peer key");
    const PeerAddress address = addressOf(serverName);
    SocketTarget target;
    target.host = address.host;
    target.port = address.port;
    std::shared_ptr<PeerLink> link;
    try {
        const PeerCallShare::Place place = share_->take();
        link = std::make_shared<PeerLink>(target, answerNamesAt(serverName, address), *key_, identityFor(thisServer_),
                                          classKey, options_, share_);
    } catch (const std::exception& e) {
        throw ERemoteActivationError(what + ": server " + std::string(serverName) + " cannot be reached (" +
                                     e.what() + ")");
    }
    // Each proxy made shares the one link, which stays open as long as the handle keeps this
    // factory.
    auto proxy = [link]() -> std::unique_ptr<ServerObject> { return std::make_unique<PeerSessionProxy>(link); };
    return std::make_unique<ObjectHandle>(std::move(proxy), nullptr, std::string(serverName));
}

} // namespace kv::host
