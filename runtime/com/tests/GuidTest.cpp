/*
 * Tests Guid: parsing the braced form in either case, writing it in upper case, byte order,
 * comparison and hashing. Parsing needs exactly 38 characters with braces at both ends and hyphens
 * at fixed places; tryParse returns empty for every text that parse refuses, and parse throws an
 * EOleSysError with CO_E_CLASSSTRING and the reason.
 */
#include "runtime/com/Guid.h"

#include "runtime/com/ComErrors.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace kv {
namespace {

// A class identifier reads in either case and is always written in upper case with braces; any
// other shape is refused with a text that says what is wrong.
TEST(Guid, ParsesTheBracedFormInEitherCaseAndWritesUpperCase)
{
    struct Case { std::string_view text; std::string_view written; };
    for (auto c : std::vector<Case>{
             {"{6C7C52C4-623D-11D3-8D8C-00002161471E}", "{6C7C52C4-623D-11D3-8D8C-00002161471E}"},
             {"{6c7c52c4-623d-11d3-8d8c-00002161471e}", "{6C7C52C4-623D-11D3-8D8C-00002161471E}"},
             {"{aBcDeF01-2345-6789-AbCd-EF0123456789}", "{ABCDEF01-2345-6789-ABCD-EF0123456789}"},
             {"{00000000-0000-0000-0000-000000000000}", "{00000000-0000-0000-0000-000000000000}"},
         }) {
        // Lower-case and mixed-case hex digits are written back in upper case.
        EXPECT_EQ(Guid::parse(c.text).toString(), c.written) << c.text;
    }
    // Bytes in the order of the text, so that the registry text and the wire agree.
    EXPECT_EQ(Guid::parse("{01020304-0506-0708-090A-0B0C0D0E0F10}").bytes(),
              (std::array<std::uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST(Guid, RefusesMalformedTextsSayingWhy)
{
    struct Case { std::string_view text; std::string_view reason; };
    // Positions count from one and include the opening brace: the '+' in the eighth case is the
    // tenth character, where a hyphen belongs.
    for (auto c : std::vector<Case>{
             {"6C7C52C4-623D-11D3-8D8C-00002161471E", "not enclosed in braces"},
             {"{6C7C52C4-623D-11D3-8D8C-00002161471E", "not enclosed in braces"},
             {"", "empty"},
             {"{6C7C52C4-623D-11D3-8D8C-00002161471}", "37 characters"},
             {"{6C7C52C4-623D-11D3-8D8C-00002161471EE}", "39 characters"},
             {"{6C7C52C4-623D-11D3-8D8C-00002161471G}", "not a hexadecimal digit at position 37"},
             {"{6C7C52C4-623D-11D3-8D8C-0000 161471E}", "not a hexadecimal digit at position 30"},
             {"{6C7C52C4+623D-11D3-8D8C-00002161471E}", "hyphen is missing at position 10"},
             {"{6C7C52C4-623D-11D3-8D8C00-002161471E}", "hyphen is missing at position 25"},
             {"{-6C7C52C4623D-11D3-8D8C-00002161471E}", "not a hexadecimal digit at position 2"},
         }) {
        // Every text is checked both ways, so tryParse and parse refuse the same set.
        EXPECT_FALSE(Guid::tryParse(c.text)) << c.text;
        try {
            Guid::parse(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const EOleSysError& e) {
            EXPECT_EQ(e.ErrorCode(), CO_E_CLASSSTRING) << c.text;
            EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
        }
    }
}

TEST(Guid, ComparesAndHashesByValue)
{
    const Guid a = Guid::parse("{6C7C52C4-623D-11D3-8D8C-00002161471E}");
    const Guid sameLower = Guid::parse("{6c7c52c4-623d-11d3-8d8c-00002161471e}");
    const Guid b = Guid::parse("{6C7C52C4-623D-11D3-8D8C-00002161471F}");
    EXPECT_EQ(a, sameLower);
    EXPECT_NE(a, b);
    // The two differ only in the last byte, 0x1E against 0x1F, so a orders first.
    EXPECT_LT(a, b);
    EXPECT_TRUE(Guid().isNull());
    EXPECT_FALSE(a.isNull());
    // a and sameLower hold the same value, so the set keeps two elements.
    std::unordered_set<Guid> set{a, sameLower, b};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE(std::hash<Guid>{}(a), std::hash<Guid>{}(b));
}

} // namespace
} // namespace kv
