#include "uikit/gallery/Galleries.h"
#include "uikit/tests/xvfb/Shots.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kv::uikit {
namespace {

using test::rgbText;

std::string role(QPalette::ColorRole r)
{
    return rgbText(QApplication::palette().color(r).rgb());
}

QImage shotOf(QWidget& gallery, const char* column, const char* control)
{
    auto* w = gallery.findChild<QWidget*>(column)->findChild<QWidget*>(control);
    EXPECT_TRUE(w) << column << " " << control;
    return w ? test::shootChild(*w) : QImage();
}

// The same button under each kind, as the display draws it: Flat has a one-pixel raised edge around a
// plain face, UltraFlat a single dark line, Office 11 a face shaded from top to bottom.
TEST(LookAndFeelGallery, ButtonsShowTheirKind)
{
    const std::unique_ptr<QWidget> gallery(gallery::buildLookAndFeelGallery());
    test::keepShot(test::shoot(*gallery), "look-and-feel");

    const QImage flat = shotOf(*gallery, "flat", "accept");
    ASSERT_FALSE(flat.isNull());
    const int fx = flat.width() / 2, fy = flat.height() / 2;
    EXPECT_EQ(rgbText(flat.pixel(0, fy)), role(QPalette::Light));
    EXPECT_EQ(rgbText(flat.pixel(flat.width() - 1, fy)), role(QPalette::Dark));
    EXPECT_EQ(rgbText(flat.pixel(fx, flat.height() - 1)), role(QPalette::Dark));
    EXPECT_EQ(rgbText(flat.pixel(3, 3)), role(QPalette::Button));

    const QImage ultraFlat = shotOf(*gallery, "ultraFlat", "accept");
    ASSERT_FALSE(ultraFlat.isNull());
    EXPECT_EQ(rgbText(ultraFlat.pixel(0, ultraFlat.height() / 2)), role(QPalette::Dark));
    EXPECT_EQ(rgbText(ultraFlat.pixel(ultraFlat.width() - 1, ultraFlat.height() / 2)), role(QPalette::Dark));

    const QImage office = shotOf(*gallery, "office11", "accept");
    ASSERT_FALSE(office.isNull());
    const int ox = office.width() / 2;
    EXPECT_NE(rgbText(office.pixel(ox, 2)), rgbText(office.pixel(ox, office.height() - 3)));
    EXPECT_NE(rgbText(office.pixel(ox, 2)), role(QPalette::Button));
}

// The tree keeps a look of its own: Flat gives it the Standard (Fusion's) frame, UltraFlat a plain
// black line.
TEST(LookAndFeelGallery, TreesShowTheirOwnLook)
{
    const std::unique_ptr<QWidget> gallery(gallery::buildLookAndFeelGallery());
    test::shoot(*gallery);
    const QImage ultraFlat = shotOf(*gallery, "ultraFlat", "tree");
    const QImage flat = shotOf(*gallery, "flat", "tree");
    ASSERT_FALSE(ultraFlat.isNull() || flat.isNull());
    EXPECT_EQ(rgbText(ultraFlat.pixel(0, ultraFlat.height() / 2)), role(QPalette::WindowText));
    EXPECT_NE(rgbText(flat.pixel(0, flat.height() / 2)), role(QPalette::WindowText));
}

} // namespace
} // namespace kv::uikit
