/*
 * Runs the accepting side as a state machine under one mutex. Fresh becomes Challenged on request
 * 1, Challenged becomes Peer on request 2, and anything else becomes Closed, from which no hello
 * can succeed. challenge fills the transcript from the client's parts plus this server's name and
 * nonce, then answers with the server MAC. confirm checks the client MAC over that same
 * transcript, and only then marks the caller trusted and forwarded.
 */
#include "server/host/PeerHelloServer.h"

#include "platform/socket/VariantCodec.h"
#include "runtime/core/Seams.h"
#include "server/host/PeerKey.h"

namespace kv::host {

PeerHelloServer::PeerHelloServer(std::shared_ptr<const PeerKey> key, std::string serverName, CallerInfo transportCaller)
    : key_(std::move(key)), serverName_(std::move(serverName)), caller_(std::move(transportCaller))
{
}

void PeerHelloServer::noteOtherRequest()
{
    std::lock_guard lock(mutex_);
    // A peer keeps its standing across its ordinary calls; a hello that is half done or not yet
    // begun is abandoned.
    if (state_ != State::Peer) state_ = State::Closed;
}

void PeerHelloServer::answer(IBlockData& block)
{
    std::lock_guard lock(mutex_);
    const State state = state_;
    // Whatever happens below, a hello that fails leaves no way to try again on this connection.
    state_ = State::Closed;
    // This check runs after the state is set to Closed, so a daemon without a key also refuses
    // every later hello.
    if (!key_) throw EPeerHelloRefused("este servidor no tiene clave de servidores");
    const std::int32_t step = ReadVariant(block, nullptr).toInt32();
    if (state == State::Fresh && step == 1) return challenge(block);
    // Each step sets its new state only on success, as its last line; a throw inside it leaves the
    // state Closed.
    if (state == State::Challenged && step == 2) return confirm(block);
    if (state == State::Peer) throw EPeerHelloRefused("saludo repetido");
    if (state == State::Closed) throw EPeerHelloRefused("saludo tras otra petición");
    throw EPeerHelloRefused("saludo fuera de orden");
}

void PeerHelloServer::challenge(IBlockData& block)
{
    HelloTranscript& t = transcript_;
    t.clientNonce = ReadHelloNonce(ReadHelloText(block, 2 * kHelloNonceBytes, "número de un solo uso"));
    t.clientName = ReadHelloText(block, kMaxHelloName, "nombre del servidor");
    // This daemon's own hello, relayed back to it: answering would let the relay pass the answer
    // to this daemon's connecting side and take the proof it sends back as a peer's.
    if (SameServerName(t.clientName, serverName_)) throw EPeerHelloRefused("saludo con el nombre de este servidor");
    // These are read only after the name check, in the order request 1 writes them.
    t.originalCreator = ReadHelloText(block, kMaxHelloIdentity, "creador original");
    t.originalCaller = ReadHelloText(block, kMaxHelloIdentity, "llamador original");
    t.serverName = serverName_;
    randomSource().fill(t.serverNonce.data(), t.serverNonce.size());
    const HelloMac mac = HelloMacOf(*key_, HelloSide::Server, t);

    // The reply reuses the request's block, so the values already read are cleared first.
    block.Clear();
    WriteVariant(block, Variant(ToHex(t.serverNonce.data(), t.serverNonce.size())), nullptr);
    WriteVariant(block, Variant(t.serverName), nullptr);
    WriteVariant(block, Variant(ToHex(mac.data(), mac.size())), nullptr);
    state_ = State::Challenged;
}

void PeerHelloServer::confirm(IBlockData& block)
{
    const std::string received = ReadHelloText(block, 2 * sizeof(HelloMac), "código");
    if (!HelloMacMatches(received, HelloMacOf(*key_, HelloSide::Client, transcript_)))
        throw EPeerHelloRefused("el otro servidor no demostró la clave de servidores");
    caller_.trusted = true;
    caller_.forwarded = true;
    caller_.identities[OriginalCreator] = transcript_.originalCreator;
    caller_.identities[OriginalCaller] = transcript_.originalCaller;
    block.Clear();
    WriteVariant(block, Variant(true), nullptr);
    state_ = State::Peer;
}

CallerInfo PeerHelloServer::caller() const
{
    std::lock_guard lock(mutex_);
    return caller_;
}

bool PeerHelloServer::isPeer() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::Peer;
}

std::string PeerHelloServer::peerName() const
{
    std::lock_guard lock(mutex_);
    return transcript_.clientName;
}

} // namespace kv::host
