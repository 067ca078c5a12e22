#pragma once
// Character rules of edit masks: UTF-8 to code points and back, which characters a position
// class takes, and the fixed case changes. Private to runtime/dataset.

#include "runtime/dataset/EditMask.h"

#include <string>
#include <string_view>

namespace kv::dataset::maskchars {

// Malformed UTF-8 becomes U+FFFD, one per malformed sequence (runtime/text Utf32.h).
std::u32string decode(std::string_view utf8);
std::string encode(std::u32string_view text);

bool isLetter(char32_t c);
bool takes(MaskCharClass charClass, char32_t c);
char32_t applyCase(MaskCase rule, char32_t c);

} // namespace kv::dataset::maskchars
