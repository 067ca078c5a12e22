// An auxiliary program's parameters are split as the other platform's programs split their command
// line: quotes group, backslashes escape quotes only, and never a shell's rules.

#include "launcher/core/WindowsArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::launcher {
namespace {

TEST(WindowsArguments, CommandLinesSplitByTheOtherPlatformsRules)
{
    using Args = std::vector<std::string>;
    struct Case { std::string line; Args arguments; };
    const std::vector<Case> cases {
        {"200 21 421 121", {"200", "21", "421", "121"}},
        {"  a \t b  ", {"a", "b"}},
        {"", {}},
        {R"("a b" c)", {"a b", "c"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("")", {""}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"(C:\dir\file.txt)", {R"(C:\dir\file.txt)"}},           // backslashes alone stand
        {R"(a\\b)", {R"(a\\b)"}},
        {R"(a\"b)", {R"(a"b)"}},                                    // odd run: a literal quote
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("a\\" b)", {R"(a\)", "b"}},                             // even run: the quote closes
        {R"("a\\\\" b)", {R"(a\\)", "b"}},
        {R"("a""b" c)", {R"(a"b)", "c"}},                           // doubled quote inside quotes
        {R"("unclosed b)", {"unclosed b"}},
        {"$(rm -rf x) ; `id` | *", {"$(rm", "-rf", "x)", ";", "`id`", "|", "*"}},   // no shell meaning
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitWindowsArguments(c.line), c.arguments) << c.line;
}

} // namespace
} // namespace kv::launcher
