// The keys type into the keyboard's line.

#include "outside/keyboard/KeyboardWindow.h"

#include <gtest/gtest.h>

namespace kv::keyboard {
namespace {

// The steps run in order on one window that is never shown, each expecting the whole line. The
// last backspace checks that erasing an empty line leaves it empty after Intro has cleared it.
TEST(KeyboardWindow, KeysTypeEraseAndEnterClears)
{
    KeyboardWindow window;
    struct Step { QString key; QString typed; };
    const std::vector<Step> steps {
        {"H", "H"}, {"Ñ", "HÑ"}, {"Espacio", "HÑ "}, {"1", "HÑ 1"}, {"←", "HÑ "}, {"Intro", ""}, {"←", ""},
    };
    for (const auto& step : steps) {
        window.Press(step.key);
        EXPECT_EQ(window.Typed(), step.typed) << step.key.toStdString();
    }
}

} // namespace
} // namespace kv::keyboard
