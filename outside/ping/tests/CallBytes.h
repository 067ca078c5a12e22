#pragma once
// Builds call bytes by hand for the tests, field by field, so a test can also build wrong ones.

#include "runtime/text/Text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::ping::testing {

inline void putU32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

inline void putString(std::string& out, std::string_view text)
{
    putU32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// The launcher's ping: "brpingLibrary", "ruvavaRizodov", "ping", Version (text), Data (wide text).
inline std::string PingBytes(std::string_view version, std::string_view data,
                             std::string_view operation = "ping")
{
    std::string out = "KVRB";
    out.push_back(1);
    putString(out, "brpingLibrary");
    putString(out, "ruvavaRizodov");
    putString(out, operation);
    out.push_back(0);
    out.push_back(2);
    putString(out, "Version");
    out.push_back(1);
    putString(out, version);
    putString(out, "Data");
    out.push_back(2);
    putString(out, text::utf8ToUtf16Le(data));
    return out;
}

} // namespace kv::ping::testing
