#pragma once
// What the interpreter sends its blocks through: the connection's transport. A reply block is
// recognised by its signature (all bits of 0xDB00); requests the peer sends while a reply is
// awaited are the transport's to hand to the interpreter.

#include "platform/socket/TDataBlock.h"

namespace kv {

class ISendDataBlock {
public:
    virtual ~ISendDataBlock() = default;

    // Sends `block` (its header written from its payload size). With `waitForResult` returns the
    // reply block; otherwise returns nullptr as soon as the block is on its way.
    virtual DataBlockRef Send(const DataBlockRef& block, bool waitForResult) = 0;
};

using SendDataBlockRef = std::shared_ptr<ISendDataBlock>;

} // namespace kv
