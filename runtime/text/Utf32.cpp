/*
 * Converts between UTF-8 and sequences of code points with the shared decoder and encoder, writing
 * U+FFFD wherever a value cannot be decoded or encoded.
 */
#include "runtime/text/Utf32.h"

#include "runtime/text/Utf8.h"

namespace kv::text {

std::u32string toUtf32(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = detail::decodeUtf8(utf8, pos);
        out += c == detail::invalidSequence ? ReplacementCharacter : c;
    }
    return out;
}

std::string fromUtf32(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        // Lets through only values that appendUtf8 can encode: up to U+10FFFF and outside the
        // surrogates.
        const bool scalar = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        detail::appendUtf8(out, scalar ? c : ReplacementCharacter);
    }
    return out;
}

} // namespace kv::text
