// libFuzzer target for the block decoder. The input is a block's payload: a run of encoded
// variants. Any input is read whole or refused with EInvalidDataPacket or EInterpreterError, and
// what was read writes back to bytes that read and write the same again.
// Run with a memory limit, e.g.
//   platform_socket_fuzz -max_len=65536 -rss_limit_mb=512 corpus/ platform/socket/tests/data/fuzz

#include "platform/socket/tests/DecodeRoundTrip.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kv::testing::IndexEcho objects;
    const auto values = kv::testing::decodeAll({reinterpret_cast<const char*>(data), size}, objects);
    if (values && !kv::testing::roundTripsStably(*values)) std::abort();
    return 0;
}
