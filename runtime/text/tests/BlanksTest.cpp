#include "runtime/text/Text.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::text {
namespace {

// Blanks are every character up to ' ', control characters included; anything above stays.
TEST(Trim, RemovesCharactersUpToBlank)
{
    struct Case { std::string in, both, left, right; };
    const std::vector<Case> cases = {
        {"", "", "", ""},
        {" \t\r\n", "", "", ""},
        {" \x01" "a b\x1f ", "a b", "a b\x1f ", " \x01" "a b"},
        {"\xc2\xa0" "ñ\xc2\xa0", "\xc2\xa0" "ñ\xc2\xa0", "\xc2\xa0" "ñ\xc2\xa0", "\xc2\xa0" "ñ\xc2\xa0"},   // no-break space is not a blank
        {std::string("\0x\0", 3), "x", std::string("x\0", 2), std::string("\0x", 2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim(c.in), c.both);
        EXPECT_EQ(trimLeft(c.in), c.left);
        EXPECT_EQ(trimRight(c.in), c.right);
    }
}

TEST(SingleLine, LineBreaksAndNulBecomeBlanks)
{
    EXPECT_EQ(singleLine(std::string("a\r\nb\0c\td", 8)), "a  b c\td");
    EXPECT_EQ(singleLine("Año"), "Año");
}

} // namespace
} // namespace kv::text
