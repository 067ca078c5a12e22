/*
 * Runs the opening of the system-information channel over a connected socket and then moves
 * AES-GCM frames both ways. The client opening sends its hello, reads the service's hello or
 * refusal, derives one key per direction from both hellos, sends its proof and checks the
 * service's proof. The blocking server opening feeds a ServerOpening state machine until it
 * authenticates or refuses. The second constructor takes both ciphers from a ServerOpening
 * finished elsewhere. After that, send seals with out_ and receive opens with in_; any frame that
 * fails its length or authentication check closes the socket.
 */
#include "platform/sysinfo/SecureChannel.h"

#include <openssl/crypto.h>

namespace kv::sysinfo {

namespace {

constexpr const char* kUnauthentic = "Mensaje no auténtico del canal del servicio de información del sistema";
constexpr const char* kNotOurProtocol = "El interlocutor no habla el protocolo del servicio de información del sistema";

Deadline deadlineAfter(std::chrono::milliseconds timeout)
{
    return std::chrono::steady_clock::now() + timeout;
}

} // namespace

SecureChannel::SecureChannel(Socket socket, const ChannelKey& key, Role role, std::chrono::milliseconds timeout)
    : socket_(std::move(socket))
{
    // One deadline covers the whole opening, so the timeout bounds the complete exchange of hellos
    // and proofs, not each read.
    const Deadline deadline = deadlineAfter(timeout);
    if (role == Role::Client)
        openAsClient(key, deadline);
    else
        openAsServer(key, deadline);
}

SecureChannel::SecureChannel(Socket socket, ServerOpening& opening)
    : socket_(std::move(socket)), out_(opening.takeOutgoing()), in_(opening.takeIncoming())
{
    // A ServerOpening whose ciphers were already taken, or that never reached the end, leaves a
    // null pointer here; this check stops send or receive from using it.
    if (!out_ || !in_) throw ESocketError("El canal no terminó de abrirse");
}

SecureChannel::~SecureChannel() = default;

// The service may answer with a refusal notice in place of its hello or its proof.
void SecureChannel::openAsClient(const ChannelKey& key, Deadline deadline)
{
    const auto mine = MakeHello();
    socket_.writeAll(mine.data(), mine.size(), deadline);
    std::array<std::uint8_t, kHelloSize> theirs{};
    // Only the first kRefusalSize bytes are read first, so a refusal notice of that size is
    // recognised without waiting for the rest of a hello that will not come.
    socket_.readExact(theirs.data(), kRefusalSize, deadline);
    // ThrowRefusal gets byte 4 of the notice.
    if (IsRefusal(theirs.data())) ThrowRefusal(theirs[4]);
    socket_.readExact(theirs.data() + kRefusalSize, kHelloSize - kRefusalSize, deadline);
    if (!IsHello(theirs.data())) throw ESocketError(kNotOurProtocol);

    DirectionKeys keys;
    // The bytes after the first five of each hello go into the derivation, the client's hello
    // first; the service must pass them in the same order or the keys differ.
    DeriveDirectionKeys(key, mine.data() + 5, theirs.data() + 5, keys);
    // The client seals with the client-to-server key and opens with the server-to-client key;
    // swapping them makes every frame fail authentication.
    out_ = std::make_unique<FrameCipher>(keys.clientToServer);
    in_ = std::make_unique<FrameCipher>(keys.serverToClient);
    // The proof is produced with the outgoing cipher, so only a peer holding the same channel key
    // can check it.
    const std::string proof = ProofFrame(*out_);
    socket_.writeAll(proof.data(), proof.size(), deadline);

    std::array<std::uint8_t, kProofFrameSize> answer{};
    socket_.readExact(answer.data(), kRefusalSize, deadline);
    // The service may refuse after the client's proof as well, so the same prefix check is
    // repeated before the rest of the proof frame is read.
    if (IsRefusal(answer.data())) ThrowRefusal(answer[4]);
    socket_.readExact(answer.data() + kRefusalSize, kProofFrameSize - kRefusalSize, deadline);
    if (!ChecksProof(*in_, answer.data()))
        throw ESocketError("El servicio de información del sistema no probó tener la clave del canal");
}

// The blocking form of the service's opening (one connection, one thread).
void SecureChannel::openAsServer(const ChannelKey& key, Deadline deadline)
{
    ServerOpening opening(key);
    socket_.writeAll(opening.hello().data(), opening.hello().size(), deadline);
    std::array<std::uint8_t, kOpeningSize> buffer{};
    // Each pass reads exactly as many bytes as the opening asks for next; buffer has kOpeningSize
    // bytes, which bounds what wanted may return.
    while (opening.state() == ServerOpening::State::Reading) {
        const std::size_t wanted = opening.wanted();
        socket_.readExact(buffer.data(), wanted, deadline);
        opening.feed(buffer.data(), wanted);
    }
    if (opening.state() == ServerOpening::State::Refused) {
        // The refusal notice is sent only for a refused key; a peer that does not speak the
        // protocol just sees the socket close.
        if (opening.keyRefused()) {
            const std::string notice = RefusalNotice(Refusal::KeyRefused);
            socket_.writeAll(notice.data(), notice.size(), deadline);
        }
        socket_.close();
        throw ESocketError(opening.keyRefused() ? kUnauthentic : kNotOurProtocol);
    }
    const std::string proof = opening.proof();
    socket_.writeAll(proof.data(), proof.size(), deadline);
    // The ciphers are taken only after the proof has been written, so a failed write leaves the
    // channel without them.
    out_ = opening.takeOutgoing();
    in_ = opening.takeIncoming();
}

void SecureChannel::send(std::string_view message, std::chrono::milliseconds timeout)
{
    // A sealed body is the message plus its tag, so this cap keeps every frame within the
    // kMaxFrameBody that receive accepts.
    if (message.size() > kMaxFrameBody - kFrameTagSize) throw ESocketError("Mensaje demasiado largo para el canal");
    const std::string frame = out_->seal(message);
    socket_.writeAll(frame.data(), frame.size(), deadlineAfter(timeout));
}

std::string SecureChannel::receive(std::chrono::milliseconds timeout)
{
    const Deadline deadline = deadlineAfter(timeout);
    std::uint8_t header[4];
    socket_.readExact(header, sizeof header, deadline);
    const std::uint32_t bodySize = GetFrameLength(header);
    // The length is checked before the body buffer is allocated, so a forged header cannot request
    // a huge allocation; a body shorter than the tag cannot be authentic.
    if (bodySize < kFrameTagSize || bodySize > kMaxFrameBody) {
        socket_.close();
        throw ESocketError(kUnauthentic);
    }
    std::string body(bodySize, '\0');
    socket_.readExact(body.data(), body.size(), deadline);
    auto plain = in_->open(header, body);
    // The socket is closed on any unauthentic frame, so no later frame is read from a stream whose
    // framing can no longer be trusted.
    if (!plain) {
        socket_.close();
        throw ESocketError(kUnauthentic);
    }
    return std::move(*plain);
}

} // namespace kv::sysinfo
