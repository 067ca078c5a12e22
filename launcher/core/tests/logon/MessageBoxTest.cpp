// Message boxes: the detailed message-box object when it can be made, the system's box otherwise,
// and every box echoed to the log-on server's log while signed on.

#include "LogueoFixture.h"

#include "runtime/core/Exceptions.h"

namespace kv::launcher::testing {
namespace {

using MessageBoxes = LogueoTest;

// Pins how TLogueo shows boxes. On every call it tries to create this object and uses its
// MessageBox or MessageDetailedBox when it is created; otherwise it falls back to the desktop's
// system box, with the detail joined to the text in parentheses. While signed on, each shown text
// also goes to the server's log with a "Logueo: " prefix. For some codes the detail is hidden, and
// a non-zero code with a detail gets 0x200000 added to its flags. Answering 11 makes the session
// fetch the server's detail and show a second box. The system box's default button, the refresh
// window message and the system desktop are also covered.
constexpr const char* BoxProgId = "BTMsg.TalvoMessageBox";

TEST_F(MessageBoxes, WithoutTheObjectTheSystemBoxShowsTextAndDetailAndEveryCallTriesAgain)
{
    auto logueo = makeLogueo();
    boxAnswer = 6;
    // With no object, the detail joins the text as "Falló (sin disco)" and the system box's
    // answer, 6 here, is returned.
    EXPECT_EQ(logueo->ShowMessageBox(5, "Falló", 48, "Atención", "sin disco", 1), 6);
    EXPECT_EQ(logueo->ShowPlainMessageBox(5, "Hola", "Aviso", 64), 6);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Falló (sin disco)");
    EXPECT_EQ(boxes[0].caption, "Atención");
    EXPECT_EQ(boxes[0].flags, 48);
    EXPECT_EQ(boxes[1].text, "Hola");
    EXPECT_EQ(objectsAsked, (std::vector<std::string>{BoxProgId, BoxProgId}));
    EXPECT_TRUE(server->logLines.empty());   // not signed on
}

TEST_F(MessageBoxes, BoxesShownWhileSignedOnReachTheServersLog)
{
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    logueo->ShowMessageBox(5, "Falló", 48, "Atención", "sin disco", 1);
    logueo->ShowPlainMessageBox(5, "Hola", "Aviso", 64);
    EXPECT_EQ(server->logLines, (std::vector<std::string>{"Logueo: Falló (sin disco)", "Logueo: Hola"}));
}

TEST_F(MessageBoxes, ObjectShowsThePlainBox)
{
    const auto box = objects[BoxProgId] = std::make_shared<ScriptedObject>();
    box->answers = {2};
    auto logueo = makeLogueo();
    EXPECT_EQ(logueo->ShowPlainMessageBox(5, "Hola", "Aviso", 64), 2);
    ASSERT_EQ(box->calls.size(), 1u);
    EXPECT_EQ(box->calls[0].name, "MessageBox");
    // Arguments reach the object as owner, text, caption and flags, and its answer 2 is returned.
    EXPECT_EQ(box->calls[0].args, (std::vector<Variant>{5, "Hola", "Aviso", 64}));
    EXPECT_TRUE(boxes.empty());
}

// Some error codes never show their detail; a shown detail of an error code offers it (0x200000).
TEST_F(MessageBoxes, DetailedBoxHidesOrOffersTheDetailByCode)
{
    struct Case { std::int32_t code; std::string detail; std::int32_t flags; std::string shown; std::int32_t sent; };
    // Worked examples: codes 149 and 161 send an empty detail, and code 1 with detail d adds
    // 0x200000 to 0x30. Code 0 or an empty detail leaves 0x30, and flags that already hold
    // 0x200000 keep it without doubling.
    const std::vector<Case> cases{
        {149, "d", 0x30, "", 0x200030}, {161, "d", 0x30, "", 0x200030}, {151, "d", 0x30, "d", 0x200030},
        {1, "d", 0x30, "d", 0x200030},  {0, "d", 0x30, "d", 0x30},       {1, "", 0x30, "", 0x30},
        {5, "d", 0x200030, "d", 0x200030},
    };
    for (const auto& c : cases) {
        const auto box = objects[BoxProgId] = std::make_shared<ScriptedObject>();
        auto logueo = makeLogueo();
        logueo->ShowMessageBox(5, "Falló", c.flags, "Atención", c.detail, c.code);
        ASSERT_EQ(box->calls.size(), 1u) << c.code;
        EXPECT_EQ(box->calls[0].name, "MessageDetailedBox");
        EXPECT_EQ(box->calls[0].args, (std::vector<Variant>{5, "Falló", c.shown, "Atención", c.sent})) << c.code;
    }
}

TEST_F(MessageBoxes, AskingForMoreInformationShowsTheServersDetail)
{
    struct Case { std::string fromServer; std::string shown; };
    for (const auto& c : std::vector<Case>{{"El disco está lleno", "El disco está lleno"},
                                           {"", "No fue posible obtener más información."}}) {
        const auto box = objects[BoxProgId] = std::make_shared<ScriptedObject>();
        // The first show answers 11, so the session asks the server's error info for
        // "code:detail". It then shows that text, or a fixed text when it is empty, with flags
        // 0x40030, and returns the second answer, 1.
        box->answers = {11, 1};
        server = std::make_shared<ScriptedLogOn>();
        server->errorInfo->answer = c.fromServer;
        auto logueo = makeLogueo();
        ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
        EXPECT_EQ(logueo->ShowMessageBox(5, "Falló", 0x30, "Atención", "sin disco", 1), 1);
        ASSERT_EQ(box->calls.size(), 2u);
        EXPECT_EQ(box->calls[1].args, (std::vector<Variant>{5, "Falló", c.shown, "Atención", 0x40030}));
        EXPECT_EQ(server->errorInfo->asked, std::vector<std::string>{"1:sin disco"});
        // Both shows reach the server's log, the second with the detail that came back.
        EXPECT_EQ(server->logLines,
                  (std::vector<std::string>{"Logueo: Falló (sin disco)", "Logueo: Falló (" + c.shown + ")"}));
    }
}

TEST_F(MessageBoxes, DefaultButtonOfTheSystemBoxFollowsItsKindAndDefaultFlag)
{
    struct Case { std::int32_t flags; std::int32_t button; };
    // Worked examples: kind 0x4 defaults to 6, and with 0x100 to 7. Kind 0x3 gives 6, with 0x200
    // gives 2, and with both bits gives 6 again. Kind 0xF and 8240 both give 1.
    for (const auto& c : std::vector<Case>{{0, 1}, {16, 1}, {0x1, 1}, {0x101, 2}, {0x4, 6}, {0x104, 7},
                                           {0x3, 6}, {0x203, 2}, {0x303, 6}, {0x2, 3}, {0x5, 4}, {0x6, 2},
                                           {0xF, 1}, {8240, 1}})
        EXPECT_EQ(DefaultButton(c.flags), c.button) << c.flags;
}

TEST_F(MessageBoxes, RefreshMessageIsRegisteredOncePerName)
{
    auto one = makeLogueo();
    auto two = makeLogueo();
    // The value is 0xC000 or above, and one name yields one value for every session and for a
    // direct RegisterWindowMessage call.
    EXPECT_GE(one->RefreshMessage(), 0xC000u);
    EXPECT_EQ(one->RefreshMessage(), two->RefreshMessage());
    EXPECT_EQ(RegisterWindowMessage("wm_refreshconnection"), one->RefreshMessage());
    // A different name gets a different value.
    EXPECT_NE(RegisterWindowMessage("WM_CREATEPANELTABLERO"), one->RefreshMessage());
}

// Without windows the launcher's own box is one line on the standard error stream, answered with
// the default button; no message-box object is known until the program adds one.
TEST(SystemDesktop, BoxIsOneLineOnStandardErrorAndNoObjectIsKnown)
{
    const Desktop system = systemDesktop();
    ::testing::internal::CaptureStderr();
    // The box prints as "caption: text" with each \r and \n turned into a blank, and returns the
    // default button for its flags, 7 for 0x104.
    const std::int32_t button = system.systemMessageBox(0, "Línea 1\r\nLínea 2", "Error", 0x104);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Línea 1  Línea 2\n");
    EXPECT_EQ(button, 7);
    // The bare system desktop knows no ProgID, so creating the box object raises.
    EXPECT_THROW(system.createObject(BoxProgId), EOleSysError);
}

} // namespace
} // namespace kv::launcher::testing
