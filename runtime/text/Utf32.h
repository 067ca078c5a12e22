#pragma once
// UTF-8 text as code points and back, for code that works position by position (edit masks).

#include <string>
#include <string_view>

namespace kv::text {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// Each malformed sequence (its longest valid prefix, at least one byte) becomes one U+FFFD, so a bad
// byte never swallows the character after it.
std::u32string toUtf32(std::string_view utf8);
// Values that are no scalar value (surrogates, above U+10FFFF) are written as U+FFFD.
std::string fromUtf32(std::u32string_view text);

} // namespace kv::text
