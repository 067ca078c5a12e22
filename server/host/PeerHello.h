#pragma once
// The hello with which one daemon proves to another that it holds the installation's peer key, on
// a connection it opens to forward calls on behalf of one of its session objects. Both sides send
// a fresh 32-byte nonce; each answers HMAC-SHA256 over its own label and the whole exchange (both
// nonces, both server names, the original creator and caller the connecting daemon carries), so a
// MAC is bound to one connection and one direction: a reflected answer never verifies.
//
// The names close the relay: the accepting daemon refuses a hello that names itself as the caller,
// and the connecting one refuses an answer from a server other than the one it asked for, before it
// proves the key, so a hello relayed back to its sender or on to another daemon gains nothing.
//
//   request 1  (0xDA20): 1, client nonce (hex), client server name, original creator, original caller
//   reply 1    (0xDB20): server nonce (hex), server name, server MAC (hex)
//   request 2  (0xDA20): 2, client MAC (hex)
//   reply 2    (0xDB20): True
//
// Any failure is an error reply and the end of the connection.

#include "platform/socket/ISendDataBlock.h"
#include "platform/socket/TDataBlock.h"
#include "runtime/core/Exceptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::host {

class PeerKey;

inline constexpr std::int32_t asPeerHello = 0x20;
// What a refused hello is answered with.
inline constexpr const char* kPeerHelloRefused = "Saludo entre servidores rechazado";

inline constexpr std::size_t kHelloNonceBytes = 32;
inline constexpr std::size_t kMaxHelloName = 255;       // a server name, in bytes
inline constexpr std::size_t kMaxHelloIdentity = 512;   // an account name, in bytes

// A hello that cannot go on; the text is for the log (it never holds the key).
KV_EXCEPTION_CLASS(EPeerHelloRefused, Exception);

using HelloNonce = std::array<std::uint8_t, kHelloNonceBytes>;
using HelloMac = std::array<std::uint8_t, 32>;

// Everything both MACs cover.
struct HelloTranscript {
    HelloNonce clientNonce{};
    HelloNonce serverNonce{};
    std::string clientName;
    std::string serverName;
    std::string originalCreator;
    std::string originalCaller;
};

enum class HelloSide { Server, Client };

HelloMac HelloMacOf(const PeerKey& key, HelloSide side, const HelloTranscript& transcript);
// Constant-time comparison of a received MAC (hex) with the expected one.
bool HelloMacMatches(std::string_view receivedHex, const HelloMac& expected);

// Server names compare ignoring blanks around them and ASCII case, as computer names do.
bool SameServerName(std::string_view a, std::string_view b);

std::string ToHex(const std::uint8_t* data, std::size_t size);
// The parts of a hello block: a nonce as hex digits, a text of at most `maxBytes`. Both raise
// EPeerHelloRefused for anything else (`what` names the part in the log).
HelloNonce ReadHelloNonce(std::string_view hex);
std::string ReadHelloText(IBlockData& block, std::size_t maxBytes, const char* what);

// The connecting side: runs the hello over `channel` (a fresh connection, nothing sent yet) and
// answers the server name the other daemon gave. `answerNames` are the names the other daemon may
// give: the server asked for and its other names at the same address. EPeerHelloRefused when the
// other daemon refuses, gives another name or `clientName` itself, or does not prove the key; the
// connection must then be dropped (this side's MAC is never sent).
std::string SayHello(ISendDataBlock& channel, const PeerKey& key, const std::string& clientName,
                     const std::string& originalCreator, const std::string& originalCaller,
                     const std::vector<std::string>& answerNames);

} // namespace kv::host
