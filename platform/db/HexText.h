#pragma once
// Binary data written as text: two upper-case hexadecimal digits per byte, high nibble first, with
// no header or separator. The system uses it for recordsets inside XML texts, for cached answers
// and for stored password texts.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// "abc" -> "616263"; an empty input gives an empty text.
std::string TextToHex(std::string_view bytes);

// One byte per pair of digits, either case. Lenient by design: a pair that is not hexadecimal gives
// the byte 0 and an odd last digit is ignored, so it never fails.
std::string HexToText(std::string_view hex);

// The strict reading, for data that must arrive whole: `badOffset` is the offset of the first
// character that is not a hexadecimal digit, or of the odd last digit; npos when every digit is good.
// `bytes` holds the lenient decoding in either case.
struct HexDecoding {
    std::string bytes;
    std::size_t badOffset = std::string_view::npos;
    bool ok() const noexcept { return badOffset == std::string_view::npos; }
};
HexDecoding DecodeHexStrict(std::string_view hex);

} // namespace kv
