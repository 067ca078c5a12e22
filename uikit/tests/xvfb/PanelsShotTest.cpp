#include "uikit/GradientPanel.h"
#include "uikit/gallery/Galleries.h"
#include "uikit/tests/xvfb/Shots.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::uikit {
namespace {

using test::rgbText;

// On the real display the title strips keep their bands: the vertical strip (26 high, no bevel)
// runs from the start colour to nearly navy in one-pixel bands; the horizontal one (300 wide) runs
// left to right over its full height and ends one step short of navy.
TEST(PanelsGallery, TitleStripsPaintTheirBands)
{
    const std::unique_ptr<QWidget> gallery(gallery::buildPanelsGallery());
    const QImage window = test::shoot(*gallery);
    test::keepShot(window, "panels");
    auto* vertical = gallery->findChild<TGradientPanel*>("vertical");
    auto* horizontal = gallery->findChild<TGradientPanel*>("horizontal");
    ASSERT_TRUE(vertical && horizontal);
    const QImage strip = test::shootChild(*vertical);
    const int x = strip.width() - 10;   // clear of the caption label
    EXPECT_EQ(rgbText(strip.pixel(x, 0)), "86,133,212");
    EXPECT_EQ(rgbText(strip.pixel(x, 1)), "83,128,209");
    EXPECT_EQ(rgbText(strip.pixel(x, 25)), "4,6,132");
    const QImage across = test::shootChild(*horizontal);
    for (int y : {1, 12, 24}) EXPECT_EQ(rgbText(across.pixel(0, y)), "86,133,212") << y;
    EXPECT_EQ(rgbText(across.pixel(across.width() - 1, 12)), "1,2,129");
}

} // namespace
} // namespace kv::uikit
