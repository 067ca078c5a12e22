/*
 * Checks that VclValueWriter and VclValueReader agree on one tagged byte format. Each round-trip
 * test writes values and compares the bytes with expected hex or raw text. It then reads them back
 * and checks atEnd, so the reader consumed exactly what the writer produced. The last test feeds
 * hand-built malformed bytes to single reads and expects an EReadError whose message contains a
 * given fragment.
 */
#include "uikit/VclValueStream.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

namespace kv::uikit {
namespace {

using namespace std::string_literals;

// Turns bytes into uppercase two-digit pairs, high nibble first, separated by single spaces, so
// failures are readable. For example, bytes 0x03 0x80 give "03 80", and empty input gives an empty
// string.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Iterating as unsigned char keeps bytes above 0x7F non-negative, so b >> 4 and b & 0xF always
    // index within the 16 digits.
    for (unsigned char b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

// An integer takes the smallest of 1, 2 or 4 signed little-endian bytes that holds it.
TEST(VclValueStream, IntegersTakeTheSmallestSizeThatHoldsThem)
{
    struct Case { std::int32_t value; const char* bytes; };
    // Worked case: 10003 is 0x2713, so it is written as tag 03 followed by 13 27, low byte first.
    // 128 does not fit one signed byte, so it needs two bytes: 80 00.
    for (const Case& c : {Case{0, "02 00"}, Case{127, "02 7F"}, Case{128, "03 80 00"}, Case{-128, "02 80"},
                          Case{-129, "03 7F FF"}, Case{32767, "03 FF 7F"}, Case{32768, "04 00 80 00 00"},
                          Case{-32768, "03 00 80"}, Case{-32769, "04 FF 7F FF FF"}, Case{10003, "03 13 27"},
                          Case{std::numeric_limits<std::int32_t>::max(), "04 FF FF FF 7F"},
                          Case{std::numeric_limits<std::int32_t>::min(), "04 00 00 00 80"}}) {
        VclValueWriter writer;
        writer.WriteInteger(c.value);
        EXPECT_EQ(hex(writer.bytes()), c.bytes) << c.value;
        VclValueReader reader(writer.bytes());
        EXPECT_EQ(reader.ReadInteger(), c.value);
        EXPECT_TRUE(reader.atEnd());
    }
}

// Up to 255 bytes a string has a one-byte length; longer ones a four-byte length. Bytes pass as they
// are, NUL and 0x80 included.
TEST(VclValueStream, StringsSwitchToTheLongFormAbove255Bytes)
{
    struct Case { std::size_t length; std::string header; };
    // The s suffix keeps embedded NUL bytes in the headers. Worked case: 70000 is 0x00011170, so
    // its four length bytes are 70 11 01 00, low byte first.
    for (const Case& c : {Case{0, "\x06\x00"s}, Case{1, "\x06\x01"s}, Case{255, "\x06\xFF"s}, Case{256, "\x0C\x00\x01\x00\x00"s},
                          Case{70000, "\x0C\x70\x11\x01\x00"s}}) {
        // Starts the text with a NUL and 0x80, cut to the case's length, and pads the rest with
        // 'a'. Length 0 gives an empty string and length 1 a lone NUL.
        const std::string text = "\0\x80"s.substr(0, c.length) + std::string(c.length - std::min<std::size_t>(c.length, 2), 'a');
        VclValueWriter writer;
        writer.WriteString(text);
        EXPECT_EQ(writer.bytes(), c.header + text) << c.length;
        VclValueReader reader(writer.bytes());
        EXPECT_EQ(reader.ReadString(), text);
        EXPECT_TRUE(reader.atEnd());
    }
}

// Beginning a list, true, false and ending a list each write one tag byte with no payload.
TEST(VclValueStream, ListsAndBooleansAreBareTags)
{
    VclValueWriter writer;
    writer.WriteListBegin();
    writer.WriteBoolean(true);
    writer.WriteBoolean(false);
    writer.WriteListEnd();
    EXPECT_EQ(hex(writer.bytes()), "01 09 08 00");
    VclValueReader reader(writer.bytes());
    reader.ReadListBegin();
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    reader.ReadListEnd();
    EXPECT_TRUE(reader.atEnd());
}

// Every malformed value is an EReadError that says where and what was expected; no read goes past
// the end of the bytes.
TEST(VclValueStream, MalformedValuesAreReadErrorsNamingTheExpectation)
{
    using Read = std::function<void(VclValueReader&)>;
    const Read integer = [](VclValueReader& r) { r.ReadInteger(); };
    const Read string = [](VclValueReader& r) { r.ReadString(); };
    struct Case { std::string bytes; Read read; const char* message; };
    // The last two string cases differ only in the top length byte. With 0x7F the length is
    // 2147483647 while only 2 bytes follow. With 0xFF it reads as a negative length.
    const Case cases[] = {
        {"\x06\x00"s, integer, "byte 0: expected an integer, found tag 0x06"},
        {"\x02", integer, "ends at byte 1 inside an integer"},
        {"\x04\x01\x02\x03", integer, "ends at byte 4 inside an integer"},
        {"", integer, "ends at byte 0 inside the data; expected an integer"},
        {"\x09", string, "byte 0: expected a string, found tag 0x09"},
        {"\x06\x05" "abcd", string, "ends at byte 6 inside a string of 5 bytes"},
        {"\x0C\x01\x00"s, string, "inside the length of a string"},
        {"\x0C\xFF\xFF\xFF\x7F" "ab", string, "inside a string of 2147483647 bytes"},
        {"\x0C\xFF\xFF\xFF\xFF", string, "a string of negative length"},
        {"\x02\x01", [](VclValueReader& r) { r.ReadBoolean(); }, "expected a Boolean, found tag 0x02"},
        {"\x00"s, [](VclValueReader& r) { r.ReadListBegin(); }, "expected the start of a list, found tag 0x00"},
        {"\x01", [](VclValueReader& r) { r.ReadListEnd(); }, "expected the end of a list, found tag 0x01"},
    };
    for (const Case& c : cases) {
        VclValueReader reader(c.bytes);
        try {
            c.read(reader);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run. An exception of any other type escapes the catch and fails the test.
            ADD_FAILURE() << "no error for " << hex(c.bytes);
        } catch (const EReadError& e) {
            // Only a substring is matched, so each case checks the part of the message it cares
            // about rather than the whole text.
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
}

} // namespace
} // namespace kv::uikit
