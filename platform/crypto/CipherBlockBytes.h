#pragma once
// Private to platform/crypto: the blocks of a cipher text in the text form (base64 blocks joined by
// ".") and the bytes each block stands for.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kv::crypto {

// Strict base64 (whole groups of four, "=" padding only at the end); none for anything else.
std::optional<std::vector<unsigned char>> fromBase64(std::string_view text);

// Calls `visit` with each "."-separated block of `text`, in order (an empty text is one empty block).
template <class Visit>
void forEachBlock(std::string_view text, Visit&& visit)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        visit(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) return;
        start = dot + 1;
    }
}

} // namespace kv::crypto
