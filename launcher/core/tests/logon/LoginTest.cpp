// The whole sign-on as the launcher uses it: the command line's account, user, company and
// password, the integers, the version check with the self-update, and the statuses that close the
// launcher silently.

#include "LogueoFixture.h"

#include "runtime/core/Exceptions.h"

namespace kv::launcher::testing {
namespace {

using Login = LogueoTest;

// Covers the whole sign-on through LogOnDefault and Login, which take the account flag, user,
// company and password from the command-line parameters. The password is parameter 6 only when it
// sits wholly inside one pair of parentheses; otherwise, or when it is absent, "SIN_PWD" is sent.
// After a good sign-on the country code is stored and the server's program version is compared
// with the launcher's. A newer version stops the sign-on, sets the exit flag and status 10, and
// starts the update administrator when the update is automatic and the user is interactive.
// Failing statuses 2, 10 and 12 close without a box, while 1, 5, 7 and 8 show one.
TEST_F(Login, SendsTheCommandLinesAccountUserCompanyAndPassword)
{
    struct Case { std::vector<std::string> parameters; bool accountFlag; std::string password; };
    // Worked example: "(abc)" sends abc and "()" sends an empty password, while "x(abc)", "(ab)c)"
    // and "(abc" send SIN_PWD. "n" and "N" set the account flag; "a" and "S" clear it.
    const std::vector<Case> cases{
        {{InstallationKey, "n", "ana", "EMP01", "", "(abc)"}, true, "abc"},
        {{InstallationKey, "N", "ana", "EMP01", "", "x(abc)"}, true, "SIN_PWD"},
        {{InstallationKey, "a", "ana", "EMP01", "", "(ab)c)"}, false, "SIN_PWD"},
        {{InstallationKey, "S", "ana", "EMP01", "", "(abc"}, false, "SIN_PWD"},
        {{InstallationKey, "n", "ana", "EMP01", "", "()"}, true, ""},
        {{InstallationKey, "n", "ana", "EMP01"}, true, "SIN_PWD"},
    };
    for (const auto& c : cases) {
        server = std::make_shared<ScriptedLogOn>();
        auto logueo = makeLogueo(c.parameters);
        ASSERT_TRUE(logueo->LogOnDefault(-1, -1)) << c.parameters.back();
        EXPECT_EQ(server->lastCall.accountFlag, c.accountFlag) << c.parameters.back();
        EXPECT_EQ(server->lastCall.password, c.password) << c.parameters.back();
        EXPECT_EQ(server->lastCall.user, "ana");
        EXPECT_EQ(server->lastCall.company, "EMP01");
        EXPECT_EQ(server->lastCall.installationId, InstallationKey);
    }
}

TEST_F(Login, MinusOneMeansNoPresetAndAGoodSignOnKeepsTheIntegers)
{
    auto logueo = makeLogueo();
    // -1 for either integer sends 0 to the server.
    ASSERT_TRUE(logueo->Login(0, -1, -1));
    EXPECT_EQ(server->lastCall.first, 0);
    EXPECT_EQ(server->lastCall.second, 0);

    auto again = makeLogueo();
    ASSERT_TRUE(again->Login(0, 3, 9));
    EXPECT_EQ(server->lastCall.first, 3);
    EXPECT_EQ(server->lastCall.second, 9);
    // The preset value stays once set; a later sign-on sends it instead of its own second value.
    ASSERT_TRUE(again->Login(0, 4, 5));
    EXPECT_EQ(server->lastCall.first, 4);
    EXPECT_EQ(server->lastCall.second, 9);
    EXPECT_EQ(again->SelectedInteger(), 4);
}

TEST_F(Login, GoodSignOnStoresTheCountryAndShowsNothing)
{
    auto logueo = makeLogueo();
    EXPECT_TRUE(logueo->LogOnDefault(-1, -1));
    EXPECT_EQ(logueo->CountryCode(), "CL");
    EXPECT_FALSE(logueo->ExitFlag());
    EXPECT_TRUE(boxes.empty());
    // The version is asked for once, for the launcher's own file path.
    EXPECT_EQ(server->versionAsked, std::vector<std::string>{programFile()});
}

// The test executable is stamped 2.5.0.0; versions compare after normalisation, so 2.10 is newer.
TEST_F(Login, NewerVersionOnTheServerStartsTheSelfUpdateOnlyWhenAutomatic)
{
    struct Case {
        std::string serverVersion;
        std::string autoUpdate;   // "" = no setting (automatic)
        bool interactive;
        bool signedOn;
        bool administratorStarted;
    };
    const std::vector<Case> cases{
        {"2.5.0.0", "True", true, true, false},
        {"2.5", "True", true, true, false},
        {"2.4.9.9", "True", true, true, false},
        {"2.6.0.0", "False", true, true, false},
        {"2.10.0.0", "True", true, false, true},
        {"2.6.0.0", "", true, false, true},
        {"2.6.0.0", "True", false, false, false},
    };
    for (const auto& c : cases) {
        const std::string what = c.serverVersion + " " + c.autoUpdate + (c.interactive ? " interactive" : "");
        server = std::make_shared<ScriptedLogOn>();
        server->programVersion = c.serverVersion;
        setAutoUpdate(c.autoUpdate);
        interactive = c.interactive;
        shellCalls.clear();
        boxes.clear();

        auto logueo = makeLogueo();
        EXPECT_EQ(logueo->LogOnDefault(-1, -1), c.signedOn) << what;
        EXPECT_EQ(logueo->ExitFlag(), !c.signedOn) << what;
        EXPECT_EQ(logueo->Status(), c.signedOn ? 0 : 10) << what;
        EXPECT_EQ(shellCalls.size(), c.administratorStarted ? 1u : 0u) << what;
        // A version stop closes without a box or a last message, whether or not the administrator
        // started.
        EXPECT_TRUE(boxes.empty()) << what;
        EXPECT_EQ(logueo->LastMessage(), "") << what;
    }
}

TEST_F(Login, SelfUpdateHandsTheAdministratorTheLauncherAndItsParametersButNoPassword)
{
    server->programVersion = "3.0.0.0";
    auto logueo = makeLogueo({InstallationKey, "n", "ana", "EMP01", "x", "(secreto)", "fin"});
    EXPECT_FALSE(logueo->LogOnDefault(-1, -1));

    ASSERT_EQ(shellCalls.size(), 1u);
    const ShellCall& call = shellCalls[0];
    EXPECT_EQ(call.verb, "open");
    EXPECT_EQ(call.file, std::string(CommonClientFolder) + "/TalvoUpdateAdministrator.exe");
    // The parameters are EjecutableCliente, the quoted launcher path and the quoted tail from
    // parameter 1. This leaves two blanks after the path and an empty pair where the password was.
    const std::string expected = "EjecutableCliente \"" + programFile() + "\"  \"000001/001\" \"n\" \"ana\" \"EMP01\" "
                                 "\"x\" \"\" \"fin\"";
    EXPECT_EQ(call.parameters, expected);
    EXPECT_EQ(call.folder, CommonClientFolder);
    EXPECT_EQ(call.showMode, 1);
    // The start is logged with the same parameters, so the blanked password keeps the secret out
    // of the log as well.
    EXPECT_TRUE(logHas("T_AUDI | uUpdate ExecuteUpdateAdministrator ShellExecute " + call.file +
                       " Parametros:  " + expected));
    EXPECT_FALSE(logHas("secreto"));
}

TEST_F(Login, ExitStatusesCloseSilentlyAndOtherFailuresShowTheirMessage)
{
    struct Case { std::int32_t status; bool exits; std::string shown; };
    // Status 1 has a text of its own, while 5 falls back to the numbered text.
    const std::vector<Case> cases{
        {2, true, ""}, {10, true, ""}, {12, true, ""},
        {1, false, "Servidor no disponible."},
        {7, false, "Servidor inválido."},
        {8, false, "La conexión con el servidor está interrumpida."},
        {5, false, "Servidor no disponible (5)"},
    };
    for (const auto& c : cases) {
        server = std::make_shared<ScriptedLogOn>();
        server->outcomes = {LogOnOutcome::answers(false)};
        server->status = c.status;
        boxes.clear();
        auto logueo = makeLogueo();
        EXPECT_FALSE(logueo->LogOnDefault(-1, -1)) << c.status;
        EXPECT_EQ(logueo->ExitFlag(), c.exits) << c.status;
        if (c.exits) {
            EXPECT_TRUE(boxes.empty()) << c.status;
            EXPECT_EQ(logueo->LastMessage(), "") << c.status;
            continue;
        }
        // Every other failure shows exactly one box, owned by window 77, captioned Error with
        // flags 16, and keeps its text as the last message.
        ASSERT_EQ(boxes.size(), 1u) << c.status;
        EXPECT_EQ(boxes[0].owner, 77);
        EXPECT_EQ(boxes[0].text, c.shown);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].flags, 16);
        EXPECT_EQ(logueo->LastMessage(), c.shown);
    }
}

TEST_F(Login, LogOffEndsTheSessionOnceAndKeepsItsError)
{
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    server->logOffError = "sin conexión";
    // LogOff calls the server once, keeps its error as the last message and drops the server, so
    // the later destruction does not sign off again.
    logueo->LogOff();
    EXPECT_EQ(server->logOffCalls, 1);
    EXPECT_EQ(logueo->LastMessage(), "sin conexión");
    EXPECT_EQ(logueo->Server(), nullptr);
    logueo.reset();
    EXPECT_EQ(server->logOffCalls, 1);
}

TEST_F(Login, DestroyingASignedOnSessionSignsOff)
{
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    // Destroying the session while signed on signs off exactly once.
    logueo.reset();
    EXPECT_EQ(server->logOffCalls, 1);
}

} // namespace
} // namespace kv::launcher::testing
