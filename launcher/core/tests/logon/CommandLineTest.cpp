// The command line given to module programs and the launcher's own parameters.

#include "LogueoFixture.h"

#include "launcher/core/RunProgram.h"

namespace kv::launcher::testing {
namespace {

using CommandLine = LogueoTest;

// Checks the command line TLogueo builds for a program after a default sign-on, in two layouts
// chosen by process number. Up to 10000 it is a module line: a quoted blank, the account flag,
// user, company, process and an item field ("/BUSCAR" when searching, "7" for item 7, a blank for
// 0 or -3), then the trimmed parameters. Above 10000 it is a tool line: the trimmed parameters
// quoted in the second field, the company unquoted and the process less 10000 ("1" for 10001),
// with item and search ignored. The file also pins QuotedParamTail, InstallationId and QuoteParam.
TEST_F(CommandLine, BothLayoutsByteForByte)
{
    struct Case {
        const char* what;
        std::string parameters;
        std::int32_t item;
        bool search;
        std::int32_t process;
        std::string line;
    };
    const std::vector<Case> cases{
        {"process 812", "  /X  ", 0, false, 812, R"(" " "A" "ana" "EMP01" "812" " " " " /X)"},
        {"item number", "", 7, false, 812, R"(" " "A" "ana" "EMP01" "812" " " "7" )"},
        {"negative item", "", -3, false, 812, R"(" " "A" "ana" "EMP01" "812" " " " " )"},
        {"search wins", "", 7, true, 812, R"(" " "A" "ana" "EMP01" "812" " " "/BUSCAR" )"},
        {"10000 is still a module", "P", 0, false, 10000, R"(" " "A" "ana" "EMP01" "10000" " " " " P)"},
        {"10001 is a tool", " /X ", 7, true, 10001, R"(" " "/X"  "ana" EMP01 "1" )"},
        {"tool 10250", "", 0, false, 10250, R"(" " ""  "ana" EMP01 "250" )"},
    };
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    for (const auto& c : cases)
        EXPECT_EQ(logueo->BuildCommandLine(c.parameters, c.item, c.search, c.process), c.line) << c.what;
}

TEST_F(CommandLine, SessionValuesComeFromTheUserAndCompanyObjects)
{
    // Without a platform account the flag is N. The user name is trimmed, and a missing company
    // becomes an empty field: quoted in the module layout, bare between blanks in the tool one.
    server->user->platformAccount = false;
    server->user->commandLineUser = "  ana  ";
    server->company = nullptr;
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    EXPECT_EQ(logueo->BuildCommandLine("", 0, false, 5), R"(" " "N" "ana" "" "5" " " " " )");
    EXPECT_EQ(logueo->BuildCommandLine("", 0, false, 10005), R"(" " ""  "ana"   "5" )");

    // The user object is read again at each call, so clearing it after the sign-on gives an empty
    // user and the flag A.
    server->user = nullptr;
    EXPECT_EQ(logueo->BuildCommandLine("", 0, false, 5), R"(" " "A" "" "" "5" " " " " )");
}

TEST_F(CommandLine, QuotedParamTailNeverCarriesThePassword)
{
    auto logueo = makeLogueo({InstallationKey, "n", "ana", "EMP 01", "", "(secreto)", "siete"});
    // Each parameter from the given one on is quoted with a leading blank, and the sixth, the
    // password, goes out as "". A start past the last parameter, or no parameters at all, gives an
    // empty string.
    EXPECT_EQ(logueo->QuotedParamTail(1), R"( "000001/001" "n" "ana" "EMP 01" "" "" "siete")");
    EXPECT_EQ(logueo->QuotedParamTail(4), R"( "EMP 01" "" "" "siete")");
    EXPECT_EQ(logueo->QuotedParamTail(8), "");
    EXPECT_EQ(makeLogueo({})->QuotedParamTail(1), "");
}

TEST_F(CommandLine, InstallationIdIsTheFirstParameterCutToTenCharacters)
{
    EXPECT_EQ(makeLogueo({" 000001/001 "})->InstallationId(), "000001/001");
    EXPECT_EQ(makeLogueo({"000001/001XYZ"})->InstallationId(), "000001/001");
    EXPECT_EQ(makeLogueo({})->InstallationId(), "");
}

TEST_F(CommandLine, QuoteParamIsQuotesAndOneBlank)
{
    EXPECT_EQ(QuoteParam(""), "\"\" ");
    EXPECT_EQ(QuoteParam("a b"), "\"a b\" ");
}

} // namespace
} // namespace kv::launcher::testing
