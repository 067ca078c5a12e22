// A parameter-6 password leaves the process's argument memory once copied; the parameters keep
// their places.

#include "launcher/app/CommandLinePassword.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv::launcher {
namespace {

// Arguments laid out back to back, as the kernel lays them out, with argv pointing into them.
struct ArgumentMemory {
    // Copies each argument with its terminating nul into one string, then walks it by strlen plus
    // one so every argv entry points into that block; an empty argument gets a pointer to its lone
    // nul.
    explicit ArgumentMemory(const std::vector<std::string>& arguments)
    {
        for (const auto& argument : arguments) bytes.append(argument).push_back('\0');
        for (std::size_t at = 0; at < bytes.size(); at += std::strlen(&bytes[at]) + 1) argv.push_back(&bytes[at]);
    }
    // Reads the strings that argv points to at the time of the call, so pointers changed by
    // TakeParameters are followed.
    std::vector<std::string> Argv() const { return {argv.begin(), argv.end()}; }

    std::string bytes;
    std::vector<char*> argv;
};

TEST(CommandLinePassword, IsCopiedThenBlankedInTheArgumentMemory)
{
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> argvAfter;
        std::size_t trailingNuls;
    };
    // Only parameter 6 written as a bracketed word counts as a password: "(demo)" becomes "()",
    // any argument after it moves back to follow it, and the four freed bytes at the block's end
    // turn to nuls, which trailingNuls counts.
    for (const Case& c : std::vector<Case>{
             {{"quendal", "DEMO01/001", "S", "ana", "1", "", "(demo)", "NoRestore"},
              {"quendal", "DEMO01/001", "S", "ana", "1", "", "()", "NoRestore"}, 4},
             {{"quendal", "DEMO01/001", "S", "ana", "1", "", "(a)"}, {"quendal", "DEMO01/001", "S", "ana", "1", "", "()"}, 1},
             // Not a password: a module number, a bracket inside, an empty pair.
             {{"quendal", "DEMO01/001", "S", "ana", "1", "", "3030"}, {"quendal", "DEMO01/001", "S", "ana", "1", "", "3030"}, 0},
             {{"quendal", "DEMO01/001", "S", "ana", "1", "", "(a)b)"}, {"quendal", "DEMO01/001", "S", "ana", "1", "", "(a)b)"}, 0},
             {{"quendal", "DEMO01/001", "S", "ana", "1", "", "()"}, {"quendal", "DEMO01/001", "S", "ana", "1", "", "()"}, 0},
             {{"quendal", "DEMO01/001", "S", "ana", "1", "(demo)"}, {"quendal", "DEMO01/001", "S", "ana", "1", "(demo)"}, 0},
         }) {
        ArgumentMemory memory(c.arguments);
        const std::size_t size = memory.bytes.size();
        const auto parameters = TakeParameters(static_cast<int>(memory.argv.size()), memory.argv.data());
        // The returned parameters are the original text, password included, even though argv
        // changed.
        EXPECT_EQ(parameters, std::vector<std::string>(c.arguments.begin() + 1, c.arguments.end()));
        EXPECT_EQ(memory.Argv(), c.argvAfter);
        // Blanking never changes the block's length.
        ASSERT_EQ(memory.bytes.size(), size);
        // Exactly the password's bytes are gone from the memory's end.
        std::string expected;
        for (const auto& argument : c.argvAfter) expected.append(argument).push_back('\0');
        expected.append(c.trailingNuls, '\0');
        // Names the case by its parameter 6, or by the installation when there are only six
        // arguments.
        EXPECT_EQ(memory.bytes, expected) << c.arguments[6 < c.arguments.size() ? 6 : 1];
    }
}

TEST(CommandLinePassword, ArgumentsNotBackToBackAreBlankedInPlace)
{
    // Each argument is its own array here, so nothing can move: the eight-byte password array
    // keeps "()" followed by six nuls, and the next argument stays where it was.
    char program[] = "quendal", installation[] = "DEMO01/001", flag[] = "S", user[] = "ana", company[] = "1",
         unused[] = "", password[] = "(clave)", last[] = "NoRestore";
    char* argv[] = {program, installation, flag, user, company, unused, password, last, nullptr};
    const auto parameters = TakeParameters(8, argv);
    EXPECT_EQ(parameters[5], "(clave)");
    EXPECT_EQ(std::string(password, sizeof password), std::string("()\0\0\0\0\0\0", 8));
    EXPECT_STREQ(argv[7], "NoRestore");
}

} // namespace
} // namespace kv::launcher
