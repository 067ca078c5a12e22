// Starting module programs: the file resolved against the program folder, the command line, the
// shell's answer, the update administrator for a missing file and the failure shown.

#include "LogueoFixture.h"

#include "launcher/core/RunProgram.h"

namespace kv::launcher::testing {
namespace {

using RunProgram = LogueoTest;

constexpr const char* AdministratorProgId = "TalvoUpdateAdministrator.UpdateAdministrator";

TEST_F(RunProgram, WithoutASessionNothingStarts)
{
    auto logueo = makeLogueo();
    logueo->RunProgram("ventas.exe", "", 0, false, 812);
    EXPECT_TRUE(shellCalls.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RunProgram, FileIsResolvedAndStartedFromTheProgramFolder)
{
    struct Case { std::string file; std::string started; };
    const std::vector<Case> cases{
        {"ventas.exe", "/opt/kovex/BIN/ventas.exe"},
        {"ventas", "/opt/kovex/BIN/ventas.Exe"},
        {"/otra/carpeta/compras.exe", "/otra/carpeta/compras.exe"},
        {"C:\\Kovex\\compras", "C:\\Kovex\\compras.Exe"},
        {"/otra/v1.2/compras", "/otra/v1.2/compras.Exe"},
    };
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    for (const auto& c : cases) {
        shellCalls.clear();
        logueo->RunProgram(c.file, "", 0, false, 812);
        ASSERT_EQ(shellCalls.size(), 1u) << c.file;
        EXPECT_EQ(shellCalls[0].verb, "open");
        EXPECT_EQ(shellCalls[0].file, c.started);
        EXPECT_EQ(shellCalls[0].folder, "/opt/kovex/BIN");
        EXPECT_EQ(shellCalls[0].showMode, 5);
        EXPECT_EQ(shellCalls[0].parameters, R"(" " "A" "ana" "EMP01" "812" " " " " )") << c.file;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RunProgram, NoParamInAnyCaseGivesAnEmptyCommandLine)
{
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    for (const char* parameters : {"NO_PARAM", "no_param", "No_Param"}) {
        for (const std::int32_t process : {812, 10001}) {
            shellCalls.clear();
            logueo->RunProgram("ventas.exe", parameters, 3, false, process);
            ASSERT_EQ(shellCalls.size(), 1u);
            EXPECT_EQ(shellCalls[0].parameters, "") << parameters << " " << process;
        }
    }
}

TEST_F(RunProgram, MissingFileGoesToTheUpdateAdministrator)
{
    const auto administrator = objects[AdministratorProgId] = std::make_shared<ScriptedObject>();
    shellResults = {2};
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    logueo->RunProgram("ventas", "", 0, false, 812);

    ASSERT_EQ(administrator->calls.size(), 1u);
    EXPECT_EQ(administrator->calls[0].name, "ActualizarEjecutable");
    EXPECT_EQ(administrator->calls[0].args,
              (std::vector<Variant>{"ventas.Exe", R"(" " "A" "ana" "EMP01" "812" " " " " )", true, InstallationKey}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RunProgram, ShellAnswersBecomeTheProgramsResult)
{
    const auto failing = std::make_shared<ScriptedObject>();
    failing->fails = true;
    struct Case { std::intptr_t shell; std::shared_ptr<ScriptedObject> administrator; std::intptr_t result; };
    const std::vector<Case> cases{
        {42, nullptr, 42}, {2, nullptr, 2}, {2, std::make_shared<ScriptedObject>(), 33}, {2, failing, 2},
        {3, std::make_shared<ScriptedObject>(), 3}, {31, nullptr, 31},
    };
    for (const auto& c : cases) {
        objects.clear();
        if (c.administrator)
            objects[AdministratorProgId] = c.administrator;
        shellResults = {c.shell};
        EXPECT_EQ(ShellExecuteProgram(0, "open", "/bin/x.exe", InstallationKey, 5, "/bin", ""), c.result) << c.shell;
    }
}

TEST_F(RunProgram, FailuresAreShownWithTheirDetail)
{
    struct Case { std::intptr_t shell; std::string detail; };
    const std::vector<Case> cases{
        {0, "The operating system is out of memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied access to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred."},
        {27, "The filename association is incomplete or invalid."},
        {28, "The DDE transaction could not be completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
        {31, "There is no application associated with the given filename extension."},
        {4, "Error no especificado"},
    };
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    for (const auto& c : cases) {
        boxes.clear();
        shellResults = {c.shell};
        logueo->RunProgram("ventas", "/X", 0, false, 812);
        ASSERT_EQ(boxes.size(), 1u) << c.shell;
        EXPECT_EQ(boxes[0].owner, 77);
        EXPECT_EQ(boxes[0].text, "Fallo al Ejecutar el Programa \r\n/opt/kovex/BIN/ventas /X (" + c.detail + ")");
        EXPECT_EQ(boxes[0].caption, "Atención");
        EXPECT_EQ(boxes[0].flags, 8240);
    }
}

TEST_F(RunProgram, FailureThroughTheMessageObjectCarriesCodeOne)
{
    const auto box = objects["BTMsg.TalvoMessageBox"] = std::make_shared<ScriptedObject>();
    shellResults = {5};
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    logueo->RunProgram("ventas.exe", "", 0, false, 812);
    ASSERT_EQ(box->calls.size(), 1u);
    // Code 1 with a detail offers the detail.
    EXPECT_EQ(box->calls[0].args,
              (std::vector<Variant>{77, "Fallo al Ejecutar el Programa \r\n/opt/kovex/BIN/ventas.exe ",
                                    "The operating system denied access to the specified file.", "Atención",
                                    8240 | 0x200000}));
}

} // namespace
} // namespace kv::launcher::testing
