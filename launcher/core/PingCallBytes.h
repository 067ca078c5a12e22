#pragma once
// The usage ping's remote call in our binary message (the layout is in outside/ping/README.md):
// "KVRB", format 1, library, service and operation, then the parameters by name, kind and value;
// the answer is "KVRB", format 1, a status byte (0 done) and a message. Big-endian lengths.

#include <optional>
#include <string>
#include <string_view>

namespace kv::launcher {

// The call "brpingLibrary" / "ruvavaRizodov" / "ping" with "Version" as text and "Data" as wide text.
std::string EncodePingCall(std::string_view version, std::string_view data);

struct PingAnswer {
    bool done = false;
    std::string message;
};
// Nothing when the bytes are not a whole answer.
std::optional<PingAnswer> DecodePingAnswer(std::string_view bytes);

} // namespace kv::launcher
