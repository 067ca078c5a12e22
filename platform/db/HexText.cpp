#include "platform/db/HexText.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {

namespace {

// Two digits per byte value, ready to be copied as one 16-bit store.
constexpr std::array<std::array<char, 2>, 256> makeDigitPairs()
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (int b = 0; b < 256; ++b) pairs[b] = {digits[b >> 4], digits[b & 15]};
    return pairs;
}
constexpr auto kDigitPairs = makeDigitPairs();

// The value of a digit, or 0x10 for a character that is no hexadecimal digit.
constexpr std::uint8_t kBad = 0x10;
constexpr std::array<std::uint8_t, 256> makeNibbles()
{
    std::array<std::uint8_t, 256> nibbles{};
    for (auto& n : nibbles) n = kBad;
    for (int c = '0'; c <= '9'; ++c) nibbles[c] = std::uint8_t(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) nibbles[c] = std::uint8_t(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) nibbles[c] = std::uint8_t(c - 'a' + 10);
    return nibbles;
}
constexpr auto kNibbles = makeNibbles();

#if defined(__SSE2__)
// Sixteen bytes at a time: each nibble becomes '0' + n, plus 7 more for A to F; the high and low
// digits are interleaved. Answers how many input bytes were done.
std::size_t encodeBlocks(const unsigned char* in, std::size_t size, char* out) noexcept
{
    const __m128i mask = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i gap = _mm_set1_epi8('A' - '9' - 1);
    auto digits = [&](__m128i n) { return _mm_add_epi8(_mm_add_epi8(n, zero), _mm_and_si128(_mm_cmpgt_epi8(n, nine), gap)); };
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i hi = digits(_mm_and_si128(_mm_srli_epi16(x, 4), mask));
        const __m128i lo = digits(_mm_and_si128(x, mask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(hi, lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(hi, lo));
    }
    return i;
}

// The values of sixteen digits, and a mask of the bytes that are digits at all.
inline __m128i digitValues(__m128i c, __m128i& valid) noexcept
{
    const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)),
                                          _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), c));
    const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
    const __m128i isLetter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                           _mm_cmpgt_epi8(_mm_set1_epi8('f' + 1), lower));
    valid = _mm_or_si128(isDigit, isLetter);
    return _mm_or_si128(_mm_and_si128(isDigit, _mm_sub_epi8(c, _mm_set1_epi8('0'))),
                        _mm_and_si128(isLetter, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
}

// Sixteen digits make eight bytes in the low halves of eight 16-bit lanes; a pair with a bad digit
// gives 0.
inline __m128i pairBytes(__m128i c, __m128i& valid) noexcept
{
    const __m128i values = digitValues(c, valid);
    const __m128i combined = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4),
                                          _mm_srli_epi16(values, 8));
    return _mm_and_si128(combined, _mm_cmpeq_epi16(valid, _mm_set1_epi8(-1)));
}

// Thirty-two digits at a time into sixteen bytes. Answers how many pairs were done; `allValid`
// loses a bit for every bad digit met.
std::size_t decodeBlocks(const unsigned char* in, std::size_t pairs, char* out, bool& allValid) noexcept
{
    __m128i valid = _mm_set1_epi8(-1);
    std::size_t i = 0;
    for (; i + 16 <= pairs; i += 16) {
        __m128i va, vb;
        const __m128i a = pairBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i)), va);
        const __m128i b = pairBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16)), vb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        valid = _mm_and_si128(valid, _mm_and_si128(va, vb));
    }
    allValid = _mm_movemask_epi8(valid) == 0xFFFF;
    return i;
}
#else
std::size_t encodeBlocks(const unsigned char*, std::size_t, char*) noexcept { return 0; }
std::size_t decodeBlocks(const unsigned char*, std::size_t, char*, bool& allValid) noexcept
{
    allValid = true;
    return 0;
}
#endif

// Decodes whole pairs into `out` (which has room for hex.size() / 2 bytes); answers the OR of
// every nibble looked up, so one test after the loop tells whether any digit was bad.
std::uint8_t decodePairs(std::string_view hex, char* out) noexcept
{
    const auto* in = reinterpret_cast<const unsigned char*>(hex.data());
    const std::size_t pairs = hex.size() / 2;
    bool blocksValid = true;
    std::uint8_t seen = 0;
    for (std::size_t i = decodeBlocks(in, pairs, out, blocksValid); i < pairs; ++i) {
        const std::uint8_t hi = kNibbles[in[2 * i]];
        const std::uint8_t lo = kNibbles[in[2 * i + 1]];
        seen |= hi | lo;
        // A pair with a bad digit gives 0, as the lenient reading wants.
        out[i] = ((hi | lo) & kBad) ? char(0) : char((hi << 4) | lo);
    }
    return blocksValid ? seen : std::uint8_t(seen | kBad);
}

} // namespace

std::string TextToHex(std::string_view bytes)
{
    std::string hex(bytes.size() * 2, '\0');
    char* out = hex.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t done = encodeBlocks(in, bytes.size(), out);
    for (std::size_t i = done; i < bytes.size(); ++i) std::memcpy(out + 2 * i, kDigitPairs[in[i]].data(), 2);
    return hex;
}

std::string HexToText(std::string_view hex)
{
    std::string bytes(hex.size() / 2, '\0');
    decodePairs(hex, bytes.data());
    return bytes;
}

HexDecoding DecodeHexStrict(std::string_view hex)
{
    HexDecoding result;
    result.bytes.assign(hex.size() / 2, '\0');
    if (decodePairs(hex, result.bytes.data()) & kBad) {
        for (std::size_t i = 0; i < hex.size(); ++i)
            if (kNibbles[static_cast<unsigned char>(hex[i])] == kBad) {
                result.badOffset = i;
                return result;
            }
    }
    if (hex.size() % 2 != 0) result.badOffset = hex.size() - 1;
    return result;
}

} // namespace kv
