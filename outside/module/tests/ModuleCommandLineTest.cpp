/*
 * Checks that ParseModuleCommandLine, given the words os::SplitParameters makes of a launcher's
 * command line, tells the two layouts apart and fills every field of each. It also checks that
 * lines fitting neither layout come back empty.
 */
#include "outside/module/ModuleCommandLine.h"

#include "runtime/os/ShellExecute.h"

#include <gtest/gtest.h>

namespace kv::module {
namespace {

// The command lines as the launcher writes them, split as the program receives them.
TEST(ModuleCommandLine, BothLayoutsAreReadFromWhatTheLauncherSends)
{
    // One expected reading. Layout 1 carries account, user, company, process and item as fields,
    // with parameters after them. Layout 2 carries a parameter, the user, the company as bare
    // words, then a quoted number whose process is that number plus 10000 ("15" gives 10015).
    // Account is always "A" and item is always empty in layout 2.
    struct Case {
        std::string commandLine;
        int layout;
        std::string account, user, company;
        int process;
        std::string item;
        std::vector<std::string> parameters;
    };
    const std::vector<Case> cases = {
        {"\" \" \"A\" \"JUAN\" \"1\" \"812\" \" \" \" \" /facturas", 1, "A", "JUAN", "1", 812, " ", {"/facturas"}},
        {"\" \" \"N\" \"ana lópez\" \"EMP 2\" \"10000\" \" \" \"203\" ", 1, "N", "ana lópez", "EMP 2", 10000, "203", {}},
        {"\" \" \"A\" \"JUAN\" \"\" \"812\" \" \" \"/BUSCAR\" a b", 1, "A", "JUAN", "", 812, "/BUSCAR", {"a", "b"}},
        {"\" \" \"A\" \"\" \"\" \"812\" \" \" \" \" ", 1, "A", "", "", 812, " ", {}},
        {"\" \" \"/clientes\"  \"JUAN\" 1  \"1\" ", 2, "A", "JUAN", "1", 10001, "", {"/clientes"}},
        {"\" \" \"/x\"  \"JUAN\" EMP DOS  \"15\" ", 2, "A", "JUAN", "EMP DOS", 10015, "", {"/x"}},
        {"\" \" \"\"  \"JUAN\" 1  \"1\" ", 2, "A", "JUAN", "1", 10001, "", {}},
        {"\" \" \"\"  \"JUAN\"    \"1\" ", 2, "A", "JUAN", "", 10001, "", {}},
    };
    for (const auto& c : cases) {
        // Splitting comes first, so quoting decides the fields. An empty quoted field stays an
        // empty argument, which is why a user of "" reads as an empty user rather than shifting
        // the later fields.
        const auto line = ParseModuleCommandLine(os::SplitParameters(c.commandLine));
        // An empty result stops this test here, before the field checks read through it.
        ASSERT_TRUE(line) << c.commandLine;
        EXPECT_EQ(line->layout, c.layout) << c.commandLine;
        EXPECT_EQ(line->accountLetter, c.account) << c.commandLine;
        EXPECT_EQ(line->user, c.user) << c.commandLine;
        EXPECT_EQ(line->company, c.company) << c.commandLine;
        EXPECT_EQ(line->processNumber, c.process) << c.commandLine;
        EXPECT_EQ(line->item, c.item) << c.commandLine;
        EXPECT_EQ(line->parameters, c.parameters) << c.commandLine;
    }
}

TEST(ModuleCommandLine, OtherCommandLinesFitNeitherLayout)
{
    // These lines are empty, a single word, cut off after the user, opened by a field other than a
    // blank, or ended by a word where the number stands.
    for (const char* commandLine : {"", "ventas", "\" \" \"A\" \"JUAN\"", "\"x\" \"A\" \"J\" \"1\" \"2\" \" \" \" \"",
                                           "\" \" \"/x\" \"JUAN\" uno"})
        EXPECT_FALSE(ParseModuleCommandLine(os::SplitParameters(commandLine))) << commandLine;
}

} // namespace
} // namespace kv::module
