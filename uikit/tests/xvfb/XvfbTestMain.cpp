// The main of the kit's tests under a virtual display: the real X11 platform (the tests run inside
// xvfb-run), with Fusion, the style's standard palette and DejaVu Sans at 11 px as the offscreen
// tests have, so the pixels they check are the same on every machine.

#include "uikit/testing/FixedLook.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) {
        // Without a display there is nothing to test here; the offscreen tests cover the logic.
        std::fprintf(stderr, "no DISPLAY: run under xvfb-run\n");
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    kv::uikit::test::useFixedLook();
    return RUN_ALL_TESTS();
}
