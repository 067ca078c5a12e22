#pragma once
// One exchange with a server of the protocol as a hostile peer makes it: raw bytes written on a
// fresh connection, then every block the server answers until it hangs up. For the tests of every
// daemon that serves the protocol.

#include "platform/socket/TDataBlock.h"
#include "runtime/variant/Variant.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::testing {

struct RawAnswer {
    std::vector<DataBlockRef> blocks;   // the whole blocks that came, in order
    bool hungUp = false;                // the server ended the stream (not merely: the wait passed)
};

// A block with `signature` carrying `values`, as its bytes on the wire.
std::vector<std::uint8_t> BlockBytes(std::int32_t signature, const std::vector<Variant>& values);

// Connections of a test client; -1 when the server cannot be reached.
int ConnectUnix(const std::string& path);
int ConnectLoopback(int port);

// Writes `bytes` on `fd`, then reads until the server hangs up, `blocksWanted` whole blocks came
// (0: no such end) or `limit` passes. Takes `fd`.
RawAnswer ExchangeRaw(int fd, const std::vector<std::uint8_t>& bytes,
                      std::chrono::milliseconds limit = std::chrono::seconds(20), std::size_t blocksWanted = 0);

// The text of an error reply (read from its payload's start); "" for any other block.
std::string ErrorText(const DataBlockRef& block);

} // namespace kv::testing
