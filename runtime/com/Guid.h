#pragma once
// A 128-bit class, interface or library identifier, written as the registry and the type
// information write it: "{6C7C52C4-623D-11D3-8D8C-00002161471E}" (braces, hyphens, upper case).
// Parsing accepts either case and nothing else; a malformed text raises EOleSysError with
// CO_E_CLASSSTRING and says what is wrong.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class Guid {
public:
    static constexpr std::size_t kTextLength = 38;

    Guid() = default;   // the null identifier {00000000-0000-0000-0000-000000000000}
    explicit Guid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    static Guid parse(std::string_view text);
    static std::optional<Guid> tryParse(std::string_view text) noexcept;

    std::string toString() const;   // upper case, with braces
    bool isNull() const noexcept { return *this == Guid(); }
    // In the order the text shows them (not the little-endian layout of the first three fields).
    const std::array<std::uint8_t, 16>& bytes() const noexcept { return bytes_; }

    friend auto operator<=>(const Guid&, const Guid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace kv

template <>
struct std::hash<kv::Guid> {
    std::size_t operator()(const kv::Guid& guid) const noexcept;
};
