#pragma once
// Two interpreters back to back in one process. What one sends goes through the wire form (header
// and payload, length-checked) to the other: a request is interpreted there at once, and the reply
// it sends comes back as the answer of the waiting Send. Each side records the signatures it sent.

#include "platform/socket/ISendDataBlock.h"
#include "platform/socket/TDataBlockInterpreter.h"

#include <deque>
#include <memory>
#include <vector>

namespace kv::testing {

class LoopbackLink : public ISendDataBlock {
public:
    TDataBlockInterpreter* peer = nullptr;
    LoopbackLink* peerLink = nullptr;
    std::vector<std::int32_t> sent;
    std::deque<DataBlockRef> replies;

    DataBlockRef Send(const DataBlockRef& block, bool waitForResult) override
    {
        sent.push_back(block->Signature());
        const auto stream = block->Stream();
        DataBlockRef received = TDataBlock::Create();
        received->InitFromBuffer(stream->data(), stream->size(), true);
        if (IsReplySignature(received->Signature())) {
            peerLink->replies.push_back(received);
            return nullptr;
        }
        peer->InterpretBlock(received);
        if (!waitForResult || replies.empty()) return nullptr;
        DataBlockRef reply = replies.front();
        replies.pop_front();
        return reply;
    }
};

struct LoopbackPair {
    std::shared_ptr<LoopbackLink> clientLink = std::make_shared<LoopbackLink>();
    std::shared_ptr<LoopbackLink> serverLink = std::make_shared<LoopbackLink>();
    std::unique_ptr<TDataBlockInterpreter> client;
    std::unique_ptr<TDataBlockInterpreter> server;

    LoopbackPair(std::string checkValue, LocalObjectFactory factory, InterpreterLimits limits = {})
        : client(std::make_unique<TDataBlockInterpreter>(clientLink, checkValue)),
          server(std::make_unique<TDataBlockInterpreter>(serverLink, checkValue, std::move(factory), limits))
    {
        clientLink->peer = server.get();
        clientLink->peerLink = serverLink.get();
        serverLink->peer = client.get();
        serverLink->peerLink = clientLink.get();
    }
    // The client goes first: its proxies are detached, so none calls a server that is gone.
    ~LoopbackPair()
    {
        client.reset();
        server.reset();
    }
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;
};

} // namespace kv::testing
