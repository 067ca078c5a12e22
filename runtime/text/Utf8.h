#pragma once
// Decoding and encoding of single UTF-8 sequences, shared by the conversions and the case rules.
// Private to runtime/text.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::text::detail {

inline constexpr char32_t invalidSequence = 0xFFFFFFFF;   // not a code point: the bytes were not UTF-8

// Decodes the sequence at `pos` and moves `pos` past it. A malformed sequence answers
// invalidSequence and moves past its longest valid prefix (at least one byte), so that one bad byte
// never swallows the character after it. Overlong forms, surrogates and values above U+10FFFF are
// malformed.
char32_t decodeUtf8(std::string_view s, std::size_t& pos);

void appendUtf8(std::string& out, char32_t c);   // c must be a scalar value (not a surrogate)

} // namespace kv::text::detail
