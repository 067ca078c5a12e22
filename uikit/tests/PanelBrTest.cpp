#include "uikit/TPanelBr.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kv::uikit {
namespace {

// The owner's drawing comes last: a line drawn by OnPaint lies over the bevel and the face, and the
// sender is the panel itself.
TEST(PanelBr, OnPaintDrawsOverThePanelsOwnPaint)
{
    TPanelBr panel;
    panel.resize(40, 10);
    QObject* sender = nullptr;
    panel.OnPaint = [&](QObject* from, QPainter& canvas) {
        sender = from;
        canvas.setPen(QColor(255, 0, 0));
        canvas.drawLine(0, 0, 39, 0);   // the raised bevel's top line
    };
    const QImage image = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(sender, &panel);
    EXPECT_EQ(QColor(image.pixel(5, 0)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(5, 5)), panel.rgbOf(panel.Color())) << "the face under it is still painted";
}

// Without a handler the panel paints as a plain one.
TEST(PanelBr, WithoutAHandlerItPaintsAsAPlainPanel)
{
    TPanelBr withHook;
    TPanel plain;
    withHook.resize(30, 12);
    plain.resize(30, 12);
    EXPECT_EQ(withHook.grab().toImage(), plain.grab().toImage());
}

} // namespace
} // namespace kv::uikit
