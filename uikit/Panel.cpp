#include "uikit/Panel.h"

#include <QPainter>

#include <algorithm>
#include <exception>

namespace kv::uikit {
namespace {

// One 3-D frame of `width` rings: the top colour on the left and top edges, the bottom colour on the
// right and bottom edges, which win the two corners they share. Shrinks `rect` by the width.
void drawFrame3D(QPainter& painter, QRect& rect, const QColor& top, const QColor& bottom, int width)
{
    for (; width > 0 && rect.width() > 0 && rect.height() > 0; --width) {
        const int left = rect.left(), topY = rect.top(), right = rect.right(), bottomY = rect.bottom();
        painter.fillRect(QRect(left, topY, 1, bottomY - topY), top);
        painter.fillRect(QRect(left, topY, right - left, 1), top);
        painter.fillRect(QRect(right, topY, 1, bottomY - topY + 1), bottom);
        painter.fillRect(QRect(left, bottomY, right - left + 1, 1), bottom);
        rect.adjust(1, 1, -1, -1);
    }
}

} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::setBevelInner(TBevelCut bevel) { bevelInner_ = bevel; update(); }
void TPanel::setBevelOuter(TBevelCut bevel) { bevelOuter_ = bevel; update(); }
void TPanel::setBevelWidth(int width) { bevelWidth_ = std::max(width, 1); update(); }
void TPanel::setBorderWidth(int width) { borderWidth_ = std::max(width, 0); update(); }
void TPanel::setColor(VclColor color) { color_ = color; update(); }
void TPanel::setCaption(const QString& caption) { caption_ = caption; update(); }

void TPanel::paintEvent(QPaintEvent*)
{
    // Nothing may leave an event handler; a failed paint leaves what was drawn so far.
    try {
        QPainter painter(this);
        paintPanel(painter);
        paintOver(painter);
    } catch (const std::exception&) {
    }
}

void TPanel::paintOver(QPainter&) {}

void TPanel::paintPanel(QPainter& painter)
{
    const QColor face = rgbOf(color_);
    const QColor light = rgbOf(clBtnHighlight);
    const QColor shadow = rgbOf(clBtnShadow);
    QRect rect = QRect(QPoint(0, 0), size());
    auto bevel = [&](TBevelCut cut) {
        if (cut == TBevelCut::bvNone) return;
        const bool lowered = cut == TBevelCut::bvLowered;
        drawFrame3D(painter, rect, lowered ? shadow : light, lowered ? light : shadow, bevelWidth_);
    };
    bevel(bevelOuter_);
    drawFrame3D(painter, rect, face, face, borderWidth_);
    bevel(bevelInner_);
    if (rect.isEmpty()) return;
    painter.fillRect(rect, face);
    if (caption_.isEmpty()) return;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

} // namespace kv::uikit
