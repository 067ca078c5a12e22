/*
 * Tests the hexadecimal helpers: TextToHex writes two upper-case digits per byte, HexToText reads
 * leniently, and DecodeHexStrict returns the same bytes as HexToText while also giving the offset
 * of the first bad digit, or npos when there is none.
 */
#include "platform/db/HexText.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(HexText, WritesTwoUpperCaseDigitsPerByte)
{
    struct Case { std::string bytes, hex; };
    for (const auto& c : std::vector<Case>{{"", ""}, {"abc", "616263"}, {"\x00\xFF\x0A\xAB"s, "00FF0AAB"}})
        EXPECT_EQ(kv::TextToHex(c.bytes), c.hex) << c.hex;
}

// Reading never fails: a pair with a digit that is no hexadecimal one gives 0, an odd last digit is
// dropped, either case is read.
TEST(HexText, ReadsLeniently)
{
    struct Case { std::string hex, bytes; };
    // In "41 42" the blank makes the pair " 4" read as 0, and the odd trailing '2' is dropped.
    for (const auto& c : std::vector<Case>{{"616263", "abc"}, {"6G", "\0"s}, {"G6", "\0"s}, {"ff0a", "\xFF\x0A"},
                                           {"616", "a"}, {"", ""}, {"7", ""}, {"41 42", "A\0"s}})
        EXPECT_EQ(kv::HexToText(c.hex), c.bytes) << c.hex;
}

TEST(HexText, EveryByteValueRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    const std::string hex = kv::TextToHex(all);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(kv::HexToText(hex), all);
}

TEST(HexText, StrictReadingNamesTheFirstBadDigit)
{
    struct Case { std::string hex; std::size_t badOffset; };
    // "0AF" reports offset 2, its odd last digit, which is the offset HexTextToRecordset checks to
    // tell an odd length from a bad character.
    for (const auto& c : std::vector<Case>{{"0AFf", std::string::npos},
                                           {"0A-F", 2},
                                           {"0AF", 2},
                                           {"0x0A", 1},
                                           {"0AF\n", 3}}) {
        const auto decoded = kv::DecodeHexStrict(c.hex);
        EXPECT_EQ(decoded.badOffset, c.badOffset) << c.hex;
        EXPECT_EQ(decoded.bytes, kv::HexToText(c.hex)) << c.hex;
    }
}

// Long texts go through the wide path: every position of a bad digit, either case of the letters.
TEST(HexText, LongTextsReadLikeShortOnes)
{
    std::string bytes;
    // 45 bytes give 90 digits; i * 37 + 11 wraps through varied byte values.
    for (int i = 0; i < 45; ++i) bytes += char(i * 37 + 11);
    const std::string hex = kv::TextToHex(bytes);
    std::string lower = hex;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(kv::HexToText(lower), bytes);
    for (std::size_t pos = 0; pos < hex.size(); ++pos) {
        // The bad characters sit just outside the digit and letter ranges ('/', ':', '@', '`'),
        // plus a blank and a byte above 127.
        for (char bad : {'G', 'g', '/', ':', '@', '`', ' ', '\xC1'}) {
            std::string damaged = hex;
            damaged[pos] = bad;
            std::string expected = bytes;
            // A damaged digit zeroes only its own byte, pos / 2; for example, digit 7 spoils byte
            // 3.
            expected[pos / 2] = '\0';
            const auto decoded = kv::DecodeHexStrict(damaged);
            EXPECT_EQ(decoded.badOffset, pos) << pos << " " << bad;
            EXPECT_EQ(decoded.bytes, expected) << pos << " " << bad;
            EXPECT_EQ(kv::HexToText(damaged), expected) << pos << " " << bad;
        }
    }
}

} // namespace
