/*
 * Builds the connecting side of the peer hello, plus the helpers both sides share: a
 * length-prefixed transcript signed with HMAC-SHA256, hex parsing of nonces and MACs, and bounded
 * reads of hello texts. SayHello sends request 1. It checks the answering name and the server's
 * MAC over the transcript, then sends its own MAC in request 2. exchange turns an error reply or
 * an unexpected signature into EPeerHelloRefused. Both sides compute the MACs over the same
 * transcript, so both must fill it in the same order.
 */
#include "server/host/PeerHello.h"

#include "platform/db/HexText.h"
#include "platform/socket/VariantCodec.h"
#include "runtime/core/Seams.h"
#include "runtime/text/Text.h"
#include "server/host/PeerKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace kv::host {
namespace {

// Length-prefixed, so that no two different transcripts give the same bytes.
void append(std::string& out, std::string_view part)
{
    // The length goes first as four bytes, low byte first: "server" becomes 06 00 00 00 followed
    // by its six letters.
    const auto size = static_cast<std::uint32_t>(part.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((size >> shift) & 0xFF));
    out.append(part);
}

std::string_view bytesOf(const HelloNonce& nonce)
{
    return {reinterpret_cast<const char*>(nonce.data()), nonce.size()};
}

int helloHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly N bytes as 2N hex digits, else nothing is written and false.
template <std::size_t N>
bool fromHex(std::string_view text, std::array<std::uint8_t, N>& out)
{
    // A wrong length fails before any digit is read; e.g. N=32 needs exactly 64 digits.
    if (text.size() != 2 * N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        const int high = helloHexDigit(text[2 * i]);
        const int low = helloHexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        out[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

} // namespace

std::string ReadHelloText(IBlockData& block, std::size_t maxBytes, const char* what)
{
    const Variant value = ReadVariant(block, nullptr);
    // Each call takes the next value in the block, so the parts must be read in the order they
    // were written.
    if (!VarIsStr(value)) throw EPeerHelloRefused(std::string("saludo mal formado: ") + what);
    std::string text = VarToStr(value);
    // The limit counts bytes of the decoded text, not characters.
    if (text.size() > maxBytes) throw EPeerHelloRefused(std::string("saludo mal formado: ") + what + " demasiado largo");
    return text;
}

namespace {

DataBlockRef request(std::int32_t step)
{
    DataBlockRef block = TDataBlock::Create();
    // The step number leads every request, so the accepting side can tell request 1 from request
    // 2.
    block->SetSignature(CallSig | asPeerHello);
    WriteVariant(*block, Variant(step), nullptr);
    return block;
}

// The other daemon's reply; its refusal raises with its own text.
DataBlockRef exchange(ISendDataBlock& channel, const DataBlockRef& block)
{
    DataBlockRef reply = channel.Send(block, true);
    if (!reply) throw EPeerHelloRefused("sin respuesta al saludo");
    // The kind of reply is in the bits under asMask; an error reply carries the other daemon's
    // reason as its first value.
    if ((reply->Signature() & asMask) == asError)
        throw EPeerHelloRefused("el otro servidor rechazó el saludo: " + VarToStr(ReadVariant(*reply, nullptr)));
    if ((reply->Signature() & asMask) != asPeerHello) throw EPeerHelloRefused("respuesta inesperada al saludo");
    return reply;
}

} // namespace

bool SameServerName(std::string_view a, std::string_view b)
{
    return text::asciiUpper(text::trim(a)) == text::asciiUpper(text::trim(b));
}

std::string ToHex(const std::uint8_t* data, std::size_t size)
{
    return TextToHex(std::string_view(reinterpret_cast<const char*>(data), size));
}

HelloMac HelloMacOf(const PeerKey& key, HelloSide side, const HelloTranscript& t)
{
    std::string message;
    // The label comes first, so the server's MAC and the client's MAC over the same transcript
    // never coincide.
    append(message, side == HelloSide::Server ? "server" : "client");
    append(message, bytesOf(t.clientNonce));
    append(message, bytesOf(t.serverNonce));
    append(message, t.clientName);
    append(message, t.serverName);
    append(message, t.originalCreator);
    append(message, t.originalCaller);
    HelloMac mac{};
    unsigned size = 0;
    const auto bytes = key.bytes();
    // Any HMAC failure, or an output that is not 32 bytes long, ends the hello instead of sending
    // a short MAC.
    if (!HMAC(EVP_sha256(), bytes.data(), static_cast<int>(bytes.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(), &size) ||
        size != mac.size())
        throw EPeerHelloRefused("no se pudo calcular el código del saludo");
    return mac;
}

bool HelloMacMatches(std::string_view receivedHex, const HelloMac& expected)
{
    HelloMac received{};
    // Malformed hex counts as a mismatch, not as a refusal of its own.
    if (!fromHex(receivedHex, received)) return false;
    return CRYPTO_memcmp(received.data(), expected.data(), expected.size()) == 0;
}

HelloNonce ReadHelloNonce(std::string_view hex)
{
    HelloNonce nonce{};
    if (!fromHex(hex, nonce)) throw EPeerHelloRefused("saludo mal formado: número de un solo uso");
    return nonce;
}

namespace {

// The answering daemon must be one the connecting one meant to reach, and never the connecting one
// itself: its own hello relayed back to it would otherwise prove the key on its behalf.
void checkAnswerName(const HelloTranscript& t, const std::vector<std::string>& answerNames)
{
    // This check comes before the list, so this server's own name is refused even if the list
    // holds it.
    if (SameServerName(t.serverName, t.clientName))
        throw EPeerHelloRefused("respondió este mismo servidor: saludo reflejado");
    const bool expected = std::any_of(answerNames.begin(), answerNames.end(),
                                      [&](const std::string& name) { return SameServerName(name, t.serverName); });
    if (!expected)
        throw EPeerHelloRefused("respondió el servidor \"" + text::singleLine(t.serverName) + "\", no el pedido");
}

} // namespace

std::string SayHello(ISendDataBlock& channel, const PeerKey& key, const std::string& clientName,
                     const std::string& originalCreator, const std::string& originalCaller,
                     const std::vector<std::string>& answerNames)
{
    HelloTranscript t;
    t.clientName = clientName;
    t.originalCreator = originalCreator;
    t.originalCaller = originalCaller;
    // A fresh random nonce for each hello makes the transcript, and so both MACs, unique to this
    // connection.
    randomSource().fill(t.clientNonce.data(), t.clientNonce.size());

    DataBlockRef first = request(1);
    for (const std::string& text : {ToHex(t.clientNonce.data(), t.clientNonce.size()), clientName, originalCreator,
                                    originalCaller})
        WriteVariant(*first, Variant(text), nullptr);
    DataBlockRef reply = exchange(channel, first);
    t.serverNonce = ReadHelloNonce(ReadHelloText(*reply, 2 * kHelloNonceBytes, "número de un solo uso"));
    t.serverName = ReadHelloText(*reply, kMaxHelloName, "nombre del servidor");
    // The name is checked before the MAC, and the MAC also covers it, so a wrong name fails either
    // here or in verification.
    checkAnswerName(t, answerNames);
    if (!HelloMacMatches(ReadHelloText(*reply, 2 * sizeof(HelloMac), "código"), HelloMacOf(key, HelloSide::Server, t)))
        throw EPeerHelloRefused("el otro servidor no demostró la clave de servidores");

    DataBlockRef second = request(2);
    const HelloMac mine = HelloMacOf(key, HelloSide::Client, t);
    WriteVariant(*second, Variant(ToHex(mine.data(), mine.size())), nullptr);
    // Only the kind of the reply is checked; its payload is not read.
    exchange(channel, second);
    return t.serverName;
}

} // namespace kv::host
