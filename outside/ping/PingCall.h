#pragma once
// The binary remote call the launcher's usage ping sends, as kvpingd reads it, and the answer
// kvpingd writes. The layout is in README.md ("The binary call"): every length is checked against
// what is left and capped, so a short or lying message is refused, never over-read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::ping {

inline constexpr std::string_view kMagic = "KVRB";
inline constexpr std::uint8_t kFormatVersion = 1;
inline constexpr std::size_t kMaxString = 64 * 1024;
inline constexpr std::size_t kMaxParameters = 16;

enum class ParameterKind : std::uint8_t { Text = 1, WideText = 2 };

struct CallParameter {
    std::string name;
    ParameterKind kind = ParameterKind::Text;
    std::string value;   // UTF-8 (wide text converted from UTF-16LE)
};

struct RemoteCall {
    std::string library, service, operation;
    std::vector<CallParameter> parameters;
    const CallParameter* parameter(std::string_view name) const;
};

// The call, or nothing with `why` set when the bytes are not one.
std::optional<RemoteCall> DecodeCall(std::string_view bytes, std::string& why);

// The answer: status 0 done, 1 refused or failed with `message`.
std::string EncodeAnswer(bool done, std::string_view message);

} // namespace kv::ping
