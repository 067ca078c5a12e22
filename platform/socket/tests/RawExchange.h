#pragma once
// One exchange with a server of the protocol as a hostile peer makes it: raw bytes written on a
// fresh connection, then every block the server answers until it hangs up. For the tests of every
// daemon that serves the protocol.

#include "platform/socket/TDataBlock.h"
#include "runtime/variant/Variant.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv::testing {

struct RawAnswer {
    std::vector<DataBlockRef> blocks;   // the whole blocks that came, in order
    bool hungUp = false;                // the server ended the stream (not merely: the wait passed)
};

// A block with `signature` carrying `values`, as its bytes on the wire.
std::vector<std::uint8_t> BlockBytes(std::int32_t signature, const std::vector<Variant>& values);

// A Unix-socket connection of a test client; -1 when the server cannot be reached. (TCP ones:
// runtime/os/testing/LoopbackSockets.h.)
int ConnectUnix(const std::string& path);

// Writes `bytes` on `fd`, then reads until the server hangs up, `blocksWanted` whole blocks came
// (0: no such end) or `limit` passes. Takes `fd`.
RawAnswer ExchangeRaw(int fd, const std::vector<std::uint8_t>& bytes,
                      std::chrono::milliseconds limit = std::chrono::seconds(20), std::size_t blocksWanted = 0);

// Writes `bytes` on `fd` one at a time, one every `every`, as a peer holding a connection with the
// least traffic it can; ends early when the other side hangs up, a write fails or `stop` is set.
// Answers how many bytes went.
std::size_t DripBytes(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds every,
                      const std::atomic<bool>* stop = nullptr);

// The text of an error reply (read from its payload's start); "" for any other block.
std::string ErrorText(const DataBlockRef& block);

} // namespace kv::testing
