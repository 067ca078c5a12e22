#include "launcher/core/TLogueoDesktop.h"
#include "launcher/ui/MessageBoxLayout.h"

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

std::vector<std::string> texts(const MessageBoxLayout& layout)
{
    std::vector<std::string> result;
    for (const auto& b : layout.buttons)
        result.push_back(b.text + "=" + std::to_string(b.answer));
    return result;
}

// The kind bits choose the buttons, left to right, with the numbers they answer; the default bits
// pick one of them (the first when the box has fewer); closing answers Cancel where there is one,
// else No, else Abort: never the default when that is yes, retry or ignore.
TEST(MessageBoxLayout, FlagsGiveButtonsDefaultAndCloseAnswer)
{
    struct Case {
        std::int32_t flags;
        std::vector<std::string> buttons;
        std::int32_t defaultAnswer;
        std::int32_t closeAnswer;
    };
    const std::vector<Case> cases{
        {0x0, {"Aceptar=1"}, IDOK, IDOK},
        {0x1, {"Aceptar=1", "Cancelar=2"}, IDOK, IDCANCEL},
        {0x101, {"Aceptar=1", "Cancelar=2"}, IDCANCEL, IDCANCEL},
        {0x2, {"Anular=3", "Reintentar=4", "Omitir=5"}, IDABORT, IDABORT},
        {0x202, {"Anular=3", "Reintentar=4", "Omitir=5"}, IDIGNORE, IDABORT},
        {0x102, {"Anular=3", "Reintentar=4", "Omitir=5"}, IDRETRY, IDABORT},
        {0x3, {"Sí=6", "No=7", "Cancelar=2"}, IDYES, IDCANCEL},
        {0x203, {"Sí=6", "No=7", "Cancelar=2"}, IDCANCEL, IDCANCEL},
        {0x303, {"Sí=6", "No=7", "Cancelar=2"}, IDYES, IDCANCEL},   // no fourth button
        {0x4, {"Sí=6", "No=7"}, IDYES, IDNO},
        {0x104, {"Sí=6", "No=7"}, IDNO, IDNO},
        {0x5, {"Reintentar=4", "Cancelar=2"}, IDRETRY, IDCANCEL},
        {0x9, {"Aceptar=1"}, IDOK, IDOK},                            // unknown kind
        {0x24, {"Sí=6", "No=7"}, IDYES, IDNO},                       // icon bits do not change the kind
        {0x4024, {"Sí=6", "No=7"}, IDYES, IDNO},                     // nor does the help bit
    };
    for (const Case& c : cases) {
        const MessageBoxLayout layout = MessageBoxLayoutFor(c.flags);
        EXPECT_EQ(texts(layout), c.buttons) << std::hex << c.flags;
        EXPECT_EQ(layout.defaultAnswer, c.defaultAnswer) << std::hex << c.flags;
        EXPECT_EQ(layout.closeAnswer, c.closeAnswer) << std::hex << c.flags;
    }
}

TEST(MessageBoxLayout, IconTopMostAndHelpBits)
{
    struct Case {
        std::int32_t flags;
        MessageBoxIcon icon;
        bool topMost;
        bool help;
    };
    for (const Case& c : std::vector<Case>{{0x00, MessageBoxIcon::None, false, false},
                                           {0x10, MessageBoxIcon::Stop, false, false},
                                           {0x24, MessageBoxIcon::Question, false, false},
                                           {0x30, MessageBoxIcon::Exclamation, false, false},
                                           {0x40, MessageBoxIcon::Information, false, false},
                                           {0x50, MessageBoxIcon::None, false, false},
                                           {0x40040, MessageBoxIcon::Information, true, false},
                                           {0x4010, MessageBoxIcon::Stop, false, true},
                                           {0x45030, MessageBoxIcon::Exclamation, true, true}}) {
        const MessageBoxLayout layout = MessageBoxLayoutFor(c.flags);
        EXPECT_EQ(layout.icon, c.icon) << std::hex << c.flags;
        EXPECT_EQ(layout.topMost, c.topMost) << std::hex << c.flags;
        EXPECT_EQ(layout.helpButton, c.help) << std::hex << c.flags;
    }
}

// The box on screen starts on the same button that the box without windows answers.
TEST(MessageBoxLayout, DefaultAgreesWithTheCoresBoxWithoutWindows)
{
    for (std::int32_t kind = 0; kind <= 5; ++kind)
        for (std::int32_t which = 0; which <= 3; ++which) {
            const std::int32_t flags = kind | (which << 8) | 0x30;
            EXPECT_EQ(MessageBoxLayoutFor(flags).defaultAnswer, DefaultButton(flags)) << std::hex << flags;
        }
}

} // namespace
} // namespace kv::launcher
