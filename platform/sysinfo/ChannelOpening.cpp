/*
 * Builds and checks the opening messages of the encrypted channel and runs the service's side of
 * it. The free functions make and recognise hellos, proofs and refusals. ServerOpening collects
 * the client's hello and proof into a fixed buffer as bytes arrive and checks each piece once it
 * is complete. It then derives both direction ciphers from the channel key and the two random
 * texts. The caller sends hello(), feeds bytes while wanted() is non-zero, and only after
 * Authenticated calls proof() and takes the two ciphers.
 */
#include "platform/sysinfo/ChannelOpening.h"

#include "runtime/core/Seams.h"

#include <algorithm>
#include <cstring>

namespace kv::sysinfo {

namespace {

constexpr char kHelloMagic[4] = {'K', 'V', 'S', 'I'};
constexpr char kRefusalMagic[4] = {'K', 'V', 'N', 'O'};
constexpr std::string_view kProofText = "KVAU";

} // namespace

std::string RefusalNotice(Refusal reason)
{
    // The notice is the four refusal magic bytes followed by the reason's byte value, five bytes
    // in all as kRefusalSize says; for Busy that last byte is 1.
    return std::string(kRefusalMagic, sizeof kRefusalMagic) + static_cast<char>(reason);
}

// A reason byte of 2 gives EChannelKeyRefused and 1 gives EServiceBusy; any other value falls
// through to the base ESocketError.
void ThrowRefusal(std::uint8_t reason)
{
    if (reason == static_cast<std::uint8_t>(Refusal::KeyRefused))
        throw EChannelKeyRefused("El servicio de información del sistema rechazó la clave del canal: "
                                 "el archivo de clave no es el del servicio");
    if (reason == static_cast<std::uint8_t>(Refusal::Busy))
        throw EServiceBusy("El servicio de información del sistema está ocupado: no admite más conexiones por ahora");
    throw ESocketError("El servicio de información del sistema rechazó la conexión");
}

bool IsRefusal(const std::uint8_t* bytes)
{
    return std::memcmp(bytes, kRefusalMagic, sizeof kRefusalMagic) == 0;
}

std::array<std::uint8_t, kHelloSize> MakeHello()
{
    std::array<std::uint8_t, kHelloSize> hello{};
    std::memcpy(hello.data(), kHelloMagic, sizeof kHelloMagic);
    // Bytes 0 to 3 hold the magic, byte 4 the version and bytes 5 onward the random text;
    // DeriveDirectionKeys reads the random text at offset 5 of each hello.
    hello[4] = kChannelVersion;
    randomSource().fill(hello.data() + 5, kHelloRandomSize);
    return hello;
}

bool IsHello(const std::uint8_t* bytes)
{
    return std::memcmp(bytes, kHelloMagic, sizeof kHelloMagic) == 0 && bytes[4] == kChannelVersion;
}

std::string ProofFrame(FrameCipher& outgoing)
{
    return outgoing.seal(kProofText);
}

bool ChecksProof(FrameCipher& incoming, const std::uint8_t* frame)
{
    // The proof seals four bytes of text, so its length field must equal 4 plus the 16-byte tag,
    // 20; any other length is refused before decrypting.
    if (GetFrameLength(frame) != kProofFrameSize - 4) return false;
    // This is the first frame opened with the incoming cipher, so it is opened under counter 0,
    // matching the client's frame 0.
    const auto plain = incoming.open(frame, {reinterpret_cast<const char*>(frame + 4), kProofFrameSize - 4});
    return plain && *plain == kProofText;
}

// The hello is generated at construction so hello() can be sent as soon as the connection is
// accepted.
ServerOpening::ServerOpening(const ChannelKey& key) : key_(key), hello_(MakeHello()) {}

std::size_t ServerOpening::wanted() const
{
    if (state_ != State::Reading) return 0;
    // Checks after the hello, after the proof's length (so a peer that announces a long frame is
    // refused before anything more is read), and after the proof.
    for (std::size_t checkpoint : {kHelloSize, kHelloSize + 4, kOpeningSize})
        if (have_ < checkpoint) return checkpoint - have_;
    return 0;
}

ServerOpening::State ServerOpening::feed(const std::uint8_t* data, std::size_t size)
{
    // Taking no more than wanted() stops at each checkpoint: with 100 bytes offered at the start
    // only 37 (the hello) are taken, and the caller must feed the rest again.
    const std::size_t taken = std::min(size, wanted());
    std::memcpy(received_.data() + have_, data, taken);
    have_ += taken;
    // check() runs when exactly 37, 41 or 61 bytes are held, so each part is judged as soon as it
    // is complete.
    return wanted() == 0 || have_ == kHelloSize || have_ == kHelloSize + 4 ? check() : state_;
}

ServerOpening::State ServerOpening::check()
{
    if (have_ >= kHelloSize && !IsHello(received_.data()))
        return refuse("saludo que no es del protocolo del servicio");
    if (have_ >= kHelloSize + 4) {
        const std::uint32_t length = GetFrameLength(received_.data() + kHelloSize);
        if (length != kProofFrameSize - 4)
            return refuse("trama de " + std::to_string(length) + " bytes antes de autenticarse");
    }
    // A partial opening that has passed every check so far stays Reading.
    if (have_ < kOpeningSize) return state_;

    DirectionKeys keys;
    // The client's random text comes first in the salt and this side's second, the order the
    // client must also use.
    DeriveDirectionKeys(key_, received_.data() + 5, hello_.data() + 5, keys);
    incoming_ = std::make_unique<FrameCipher>(keys.clientToServer);
    outgoing_ = std::make_unique<FrameCipher>(keys.serverToClient);
    if (!ChecksProof(*incoming_, received_.data() + kHelloSize)) {
        // Only a failed proof sets keyRefused_; a bad hello or a bad length leaves it false.
        keyRefused_ = true;
        incoming_.reset();
        outgoing_.reset();
        return refuse("la clave del canal no coincide");
    }
    return state_ = State::Authenticated;
}

ServerOpening::State ServerOpening::refuse(std::string reason)
{
    reason_ = std::move(reason);
    return state_ = State::Refused;
}

std::string ServerOpening::proof()
{
    // Valid only after Authenticated, since outgoing_ is null before that and after a refusal;
    // sealing uses frame 0 of the service's direction.
    return ProofFrame(*outgoing_);
}

} // namespace kv::sysinfo
