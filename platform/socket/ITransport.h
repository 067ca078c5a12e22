#pragma once
// What carries a connection's blocks: connect, send, receive. The transport thread drives any
// transport through this face; TSocketTransport is the one the socket connection makes.

#include "platform/socket/TDataBlock.h"

#include <cstdint>
#include <memory>

namespace kv {

class ITransport {
public:
    virtual ~ITransport() = default;

    // A descriptor that polls readable when input is waiting (the socket itself); -1 while closed.
    virtual int GetWaitEvent() = 0;
    virtual bool GetConnected() const = 0;
    virtual void SetConnected(bool value) = 0;
    // The next block. Waiting, blocks until one comes; otherwise nullptr when none is waiting.
    virtual DataBlockRef Receive(bool waitForInput, std::int32_t context) = 0;
    // Writes the whole block; returns the context that Receive takes.
    virtual std::int32_t Send(const DataBlockRef& block) = 0;
};

using TransportRef = std::shared_ptr<ITransport>;

} // namespace kv
