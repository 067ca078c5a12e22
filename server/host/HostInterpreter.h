#pragma once
// The interpreter of one accepted connection: the protocol's own interpreter, which also takes the
// peer hello (an action the protocol does not know). A refused hello is answered with an error,
// logged without the key, and ends the connection.

#include "platform/socket/TDataBlockInterpreter.h"

#include <memory>

namespace kv {
class BlockChannel;
}

namespace kv::host {

class PeerHelloServer;

class HostInterpreter final : public TDataBlockInterpreter {
public:
    HostInterpreter(std::shared_ptr<BlockChannel> channel, LocalObjectFactory factory, InterpreterLimits limits,
                    PeerHelloServer& hello);

    void InterpretBlock(const DataBlockRef& block) override;
    bool HandleOtherAction(std::int32_t action, const DataBlockRef& block) override;

private:
    void refuseHello(const DataBlockRef& block, const std::string& reason);

    const std::shared_ptr<BlockChannel> channel_;
    PeerHelloServer& hello_;
};

} // namespace kv::host
