// The main of the kit's test programs: the application object comes first, on the offscreen
// platform, with Fusion, a fixed palette and a fixed font, so that every pixel a test checks is the
// same on every machine.

#include "uikit/testing/FixedLook.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    kv::uikit::test::useFixedLook();
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
