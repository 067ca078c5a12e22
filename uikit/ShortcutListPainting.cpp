// How the shortcut list draws itself: items on the list's face, the hot item's frame (or button),
// images, captions, and the drop marker. Lines leave out their end pixel, as the window system's do.

#include "uikit/ImageList.h"
#include "uikit/ShortcutList.h"

#include <QPainter>

#include <initializer_list>

namespace kv::uikit {

namespace {

Rgb toRgb(const QColor& colour) { return colour.rgb() & 0xFFFFFFu; }

QRect toQRect(const BarRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

int towards(int from, int to) { return to > from ? 1 : (to < from ? -1 : 0); }

// A straight line from `a` to `b` without its end pixel.
void line(QPainter& painter, QPoint a, QPoint b)
{
    if (a == b) return;
    painter.drawLine(a, QPoint(b.x() - towards(a.x(), b.x()), b.y() - towards(a.y(), b.y())));
}

void polyline(QPainter& painter, std::initializer_list<QPoint> points)
{
    const QPoint* previous = nullptr;
    for (const QPoint& point : points) {
        if (previous) line(painter, *previous, point);
        previous = &point;
    }
}

// A one-pixel bevel: `top` on the left and top edges, `bottom` on the right and bottom edges (the
// bottom colour takes the top-right and bottom-left corners).
void frame(QPainter& painter, const BarRect& r, const QColor& top, const QColor& bottom)
{
    const int right = r.right - 1, lowest = r.bottom - 1;
    painter.setPen(top);
    polyline(painter, {{r.left, lowest}, {r.left, r.top}, {right, r.top}});
    painter.setPen(bottom);
    polyline(painter, {{right, r.top}, {right, lowest}, {r.left - 1, lowest}});
}

BarRect shifted(BarRect r, QPoint by)
{
    return {r.left + by.x(), r.top + by.y(), r.right + by.x(), r.bottom + by.y()};
}

} // namespace

void TShortcutList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = Color();
    painter.fillRect(rect(), face);
    const SystemBevelColors system{toRgb(palette().color(QPalette::Button)), toRgb(palette().color(QPalette::Dark)),
                                   toRgb(palette().color(QPalette::Light))};
    const BevelColors bevel = CalcBevelColors(toRgb(face), system);
    painter.setFont(font());
    for (int i = 0; i < items_.GetCount(); ++i) paintItem(painter, *items_.GetItem(i), bevel);
    paintDropMarker(painter);
}

void TShortcutList::paintItem(QPainter& painter, const TShortcutItem& item, const BevelColors& bevel)
{
    const Measured m = measure(item);
    const QPoint scroll(0, scrollShift_);
    const BarRect highlight = shifted(m.highlight, scroll);
    QColor text = fontColor_;
    QPoint offset = scroll;
    if (&item == hot_ && buttonItems()) {
        text = Qt::black;
        painter.fillRect(toQRect(highlight), palette().color(QPalette::Button));
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        if (hotState_ == 1) frame(painter, highlight, light, dark);
        if (hotState_ == 2) {
            frame(painter, highlight, dark, light);
            offset += QPoint(1, 1);
        }
    } else if (&item == hot_) {
        const QColor light = QColor::fromRgb(bevel.highlight), dark = QColor::fromRgb(bevel.shadow);
        if (hotState_ == 1) frame(painter, highlight, light, dark);
        if (hotState_ == 2) frame(painter, highlight, dark, light);
    }
    if (const TImageList* list = images()) list->Draw(painter, item.Left + offset.x(), item.Top + offset.y(), item.ImageIndex());
    painter.setPen(text);
    // Small captions were measured on one line: drawing them on one line keeps a rounding
    // difference from wrapping the last word away.
    const int flags = Qt::TextShowMnemonic | Qt::AlignHCenter |
                      (style_ == ssLargeImages ? Qt::TextWordWrap : Qt::TextSingleLine);
    painter.drawText(toQRect(shifted(m.rects.text, offset)), flags, item.Caption());
}

void TShortcutList::paintDropMarker(QPainter& painter)
{
    if (dropMarkerList() != this) return;
    const DropPosition marker = dropMarker();
    painter.setPen(Qt::black);
    for (const MarkerLine& l : DropMarkerLines(marker.rect, marker.kind, items_.GetCount() > 0))
        line(painter, {l.fromX, l.fromY}, {l.toX, l.toY});
}

} // namespace kv::uikit
