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
// pick one of them (the first when the box has fewer); closing answers Cancel where there is one.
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
        {0x202, {"Anular=3", "Reintentar=4", "Omitir=5"}, IDIGNORE, IDIGNORE},
        {0x3, {"Sí=6", "No=7", "Cancelar=2"}, IDYES, IDCANCEL},
        {0x203, {"Sí=6", "No=7", "Cancelar=2"}, IDCANCEL, IDCANCEL},
        {0x303, {"Sí=6", "No=7", "Cancelar=2"}, IDYES, IDCANCEL},   // no fourth button
        {0x4, {"Sí=6", "No=7"}, IDYES, IDYES},
        {0x104, {"Sí=6", "No=7"}, IDNO, IDNO},
        {0x5, {"Reintentar=4", "Cancelar=2"}, IDRETRY, IDCANCEL},
        {0x9, {"Aceptar=1"}, IDOK, IDOK},                            // unknown kind
        {0x24, {"Sí=6", "No=7"}, IDYES, IDYES},                      // icon bits do not change the kind
    };
    for (const Case& c : cases) {
        const MessageBoxLayout layout = MessageBoxLayoutFor(c.flags);
        EXPECT_EQ(texts(layout), c.buttons) << std::hex << c.flags;
        EXPECT_EQ(layout.defaultAnswer, c.defaultAnswer) << std::hex << c.flags;
        EXPECT_EQ(layout.closeAnswer, c.closeAnswer) << std::hex << c.flags;
    }
}

TEST(MessageBoxLayout, IconAndTopMostBits)
{
    struct Case {
        std::int32_t flags;
        MessageBoxIcon icon;
        bool topMost;
    };
    for (const Case& c : std::vector<Case>{{0x00, MessageBoxIcon::None, false},
                                           {0x10, MessageBoxIcon::Stop, false},
                                           {0x24, MessageBoxIcon::Question, false},
                                           {0x30, MessageBoxIcon::Exclamation, false},
                                           {0x40, MessageBoxIcon::Information, false},
                                           {0x50, MessageBoxIcon::None, false},
                                           {0x40040, MessageBoxIcon::Information, true}}) {
        const MessageBoxLayout layout = MessageBoxLayoutFor(c.flags);
        EXPECT_EQ(layout.icon, c.icon) << std::hex << c.flags;
        EXPECT_EQ(layout.topMost, c.topMost) << std::hex << c.flags;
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
