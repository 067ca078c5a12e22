#pragma once
// One argument of Format, as an element of Delphi's "array of const": any integer, floating value,
// text, single character or pointer converts to it implicitly, so callers write
// Format("%d %s", {count, name}). A bool does not convert: Delphi's Format has no directive for it.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace kv {

template <class T>
concept FormatInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>
                     && !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t>
                     && !std::same_as<T, char32_t>;

class FormatArg {
public:
    enum class Kind { Integer, Float, Text, Char, Pointer };

    template <FormatInteger T>
    FormatArg(T value) : kind_(Kind::Integer), wide_(sizeof(T) > 4)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 8)
            unsigned64_ = value > std::uint64_t(INT64_MAX);
        integer_ = std::int64_t(value);
    }
    template <class E>
        requires std::is_enum_v<E>
    FormatArg(E value) : FormatArg(std::underlying_type_t<E>(value)) {}
    template <std::floating_point T>
    FormatArg(T value) : kind_(Kind::Float), float_(double(value)) {}
    FormatArg(char c) : kind_(Kind::Char), text_(1, c) {}
    FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(std::string&& text) : kind_(Kind::Text), text_(std::move(text)) {}
    FormatArg(const void* pointer) : kind_(Kind::Pointer), integer_(std::int64_t(reinterpret_cast<std::uintptr_t>(pointer))) {}
    FormatArg(std::nullptr_t) : kind_(Kind::Pointer) {}
    FormatArg(bool) = delete;

    Kind kind() const { return kind_; }
    std::int64_t integer() const { return integer_; }
    // A 64-bit unsigned value above INT64_MAX; integer() then holds its bits.
    bool isUnsigned64() const { return unsigned64_; }
    // True for the 64-bit types; the narrower ones print as 32-bit values in %u and %x.
    bool isWide() const { return wide_; }
    double floating() const { return float_; }
    const std::string& text() const { return text_; }   // Text and Char

private:
    Kind kind_;
    bool wide_ = false;
    bool unsigned64_ = false;
    std::int64_t integer_ = 0;
    double float_ = 0;
    std::string text_;
};

} // namespace kv
