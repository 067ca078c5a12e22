#pragma once
// Little-endian pieces of expected payloads, so a test's bytes read like the wire format.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kv::testing {

inline std::string w8(std::uint8_t v) { return std::string(1, char(v)); }
inline std::string w16(std::uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
inline std::string w32(std::uint32_t v) { return w16(std::uint16_t(v)) + w16(std::uint16_t(v >> 16)); }
inline std::string w64(std::uint64_t v) { return w32(std::uint32_t(v)) + w32(std::uint32_t(v >> 32)); }
inline std::string f32(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return w32(bits);
}
inline std::string f64(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return w64(bits);
}
// Count and code units of a text variant's value.
inline std::string utf16(std::u16string_view text)
{
    std::string out = w32(std::uint32_t(text.size()));
    for (char16_t unit : text) out += w16(unit);
    return out;
}

} // namespace kv::testing
