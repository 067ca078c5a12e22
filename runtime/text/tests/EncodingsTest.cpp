#include "runtime/text/Text.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::text {
namespace {

// Texts that cover one, two, three and four byte sequences and a surrogate pair.
TEST(Utf16, RoundTripsEveryLengthOfSequence)
{
    const std::vector<std::string> texts = {"", "abc", "Año ñandú", "€ 100", "𝄞 clave", "\x7f\xc2\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf"};
    for (const auto& t : texts) {
        EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(t)), t) << t;
        EXPECT_EQ(utf16LeToUtf8(utf8ToUtf16Le(t)), t) << t;
    }
    EXPECT_EQ(utf8ToUtf16("𝄞"), (std::u16string{0xD834, 0xDD1E}));
}

TEST(Utf16, LittleEndianBytesOnTheWire)
{
    EXPECT_EQ(utf8ToUtf16Le("Añ€"), std::string("A\0\xf1\0\xac\x20", 6));
    EXPECT_EQ(utf16LeToUtf8(std::string("A\0B\0C", 5)), "AB");   // odd trailing byte dropped
}

// Each malformed sequence becomes one U+FFFD and never swallows the character after it.
TEST(Utf16, MalformedUtf8BecomesReplacementCharacters)
{
    struct Case { std::string in; std::u16string out; };
    const std::vector<Case> cases = {
        {"a\xff" "b", u"a\uFFFDb"},
        {"\xc3", u"\uFFFD"},                        // truncated at the end
        {"\xc3(", u"\uFFFD("},                      // truncated before ASCII
        {"\xe2\x82" "x", u"\uFFFDx"},               // truncated three-byte sequence: one replacement
        {"\xc0\xaf", u"\uFFFD\uFFFD"},              // overlong '/'
        {"\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},    // overlong three-byte form
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},    // encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},   // above U+10FFFF
        {"\x80", u"\uFFFD"},                        // lone continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.in;
        EXPECT_FALSE(isValidUtf8(c.in)) << c.in;
    }
    EXPECT_TRUE(isValidUtf8("plain ñ € 𝄞"));
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters)
{
    EXPECT_EQ(utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800)}), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(Latin1, EveryByteIsItsOwnCodePoint)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_TRUE(isValidUtf8(latin1ToUtf8(all)));
    EXPECT_EQ(utf8ToLatin1(latin1ToUtf8(all)), all);
    EXPECT_EQ(latin1ToUtf8("Jos\xe9"), "José");
    EXPECT_EQ(utf8ToLatin1("José € 𝄞"), "Jos\xe9 ? ?");
    EXPECT_EQ(utf8ToLatin1("a\xff"), "a?");
}

TEST(Cp1252, UsesThePrintableBlockAndKeepsEveryByte)
{
    EXPECT_EQ(cp1252ToUtf8("\x80 \x93hola\x94 \x85"), "€ “hola” …");
    EXPECT_EQ(utf8ToCp1252("€ “hola” … ñ"), "\x80 \x93hola\x94 \x85 \xf1");
    EXPECT_EQ(utf8ToCp1252("中"), "?");
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

} // namespace
} // namespace kv::text
