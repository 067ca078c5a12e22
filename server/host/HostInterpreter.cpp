/*
 * Wraps the protocol interpreter of one accepted connection so that it also answers the peer
 * hello. Each incoming block first tells the hello server whether it is a hello request, then goes
 * to the base interpreter, which passes the hello action to HandleOtherAction. An accepted hello
 * is answered in its own block; a rejected one is logged, answered with an error, and the channel
 * is hung up.
 */
#include "server/host/HostInterpreter.h"

#include "platform/socket/VariantCodec.h"
#include "runtime/os/Os.h"
#include "platform/socket/BlockChannel.h"
#include "server/host/PeerHelloServer.h"

#include <algorithm>

namespace kv::host {
namespace {

constexpr const char* kLogSource = "vostreld";
// Longer peer names are cut to this many bytes plus three dots, so a 70-byte name is logged as 64
// bytes followed by "...".
constexpr std::size_t kMaxLoggedName = 64;

// A name the peer chose, fit for one log line.
std::string loggable(std::string text)
{
    if (text.size() > kMaxLoggedName) text = text.substr(0, kMaxLoggedName) + "...";
    // Carriage return, line feed and NUL become spaces, so the peer's text cannot split the log
    // line or end it early.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return text.empty() ? "(sin nombre)" : text;
}

} // namespace

HostInterpreter::HostInterpreter(std::shared_ptr<BlockChannel> channel, LocalObjectFactory factory,
                                 InterpreterLimits limits, PeerHelloServer& hello)
    : TDataBlockInterpreter(channel, "Sockets", std::move(factory), limits), channel_(std::move(channel)), hello_(hello)
{
}

void HostInterpreter::InterpretBlock(const DataBlockRef& block)
{
    const std::int32_t signature = block->Signature();
    // Only a request of the hello's own action is a hello; anything else, a reply included, closes
    // the window in which a hello is taken.
    if (IsReplySignature(signature) || (signature & asMask) != asPeerHello) hello_.noteOtherRequest();
    TDataBlockInterpreter::InterpretBlock(block);
}

bool HostInterpreter::HandleOtherAction(std::int32_t action, const DataBlockRef& block)
{
    // Any action other than the hello is left unhandled here by returning false.
    if (action != asPeerHello) return false;
    try {
        hello_.answer(*block);
    } catch (const std::exception& e) {
        refuseHello(block, e.what());
        return true;
    }
    block->SetSignature(ResultSig | asPeerHello);
    channel_->Send(block, false);
    return true;
}

void HostInterpreter::refuseHello(const DataBlockRef& block, const std::string& reason)
{
    os::reportEvent(kLogSource, os::EventType::Warning,
                    std::string(kPeerHelloRefused) + " (servidor " + loggable(hello_.peerName()) + "): " + reason);
    // The block is cleared before the message is written, so the reply carries only the refusal
    // and none of what the hello sent.
    block->Clear();
    WriteVariant(*block, Variant(kPeerHelloRefused), nullptr);
    block->SetSignature(ResultSig | asError);
    // A failed send is ignored because the channel is hung up next in either case.
    try {
        channel_->Send(block, false);
    } catch (...) {
    }
    channel_->hangUp();
}

} // namespace kv::host
