/*
 * Paints one shortcut bar tab into an RGB32 image: the face colour first, then the bevel lines of
 * the chosen look, then the caption centred inside the bevel. Each look is a table of strokes,
 * each stroke one ink over a run of joined points, built from the image's edges, where right and
 * bottom are the exclusive width and height. DrawTab resolves each ink against the bevel colours
 * and draws every run with its end pixels left out.
 */
#include "uikit/ShortcutBarTabLooks.h"

#include <QPainter>

#include <vector>

namespace kv::uikit {

namespace {

// Black has no bevel colour of its own; colourOf gives it a fixed black.
enum class Ink { Highlight, Shadow, Light, Black };

// One pen colour over a run of joined lines; a run that starts "on" continues from where the last
// one ended.
struct Stroke {
    Ink ink;
    std::vector<QPoint> points;
};

struct LookTable {
    std::vector<Stroke> strokes;
    // Pixels taken off each side of the image to leave the caption's box inside the bevel.
    int shrink;
};

// For a 20 x 10 Normal tab the highlight runs (0,9) to (0,0) to (18,0); with end pixels dropped
// the left edge covers y 9..1 and the top edge x 0..17.
LookTable lookOf(TabLook look, int l, int t, int r, int b)
{
    switch (look) {
    case TabLook::Normal:
        return {{{Ink::Highlight, {{l, b - 1}, {l, t}, {r - 2, t}}},
                 {Ink::Shadow, {{r - 2, t}, {r - 2, b - 2}, {l - 1, b - 2}}},
                 {Ink::Black, {{r - 1, t}, {r - 1, b - 1}, {l - 1, b - 1}}}},
                2};
    case TabLook::Flat:
        return {{{Ink::Highlight, {{l, b - 2}, {l, t}, {r - 1, t}}},
                 {Ink::Shadow, {{r - 1, t}, {r - 1, b - 2}, {l - 1, b - 2}}},
                 {Ink::Shadow, {{r - 1, b - 1}, {l - 1, b - 1}}}},
                1};
    case TabLook::RaisedButton:
        return {{{Ink::Highlight, {{l, b - 1}, {l, t}, {r - 1, t}}},
                 {Ink::Shadow, {{r - 2, t + 1}, {r - 2, b - 2}, {l, b - 2}}},
                 {Ink::Black, {{r - 1, t}, {r - 1, b - 1}, {l - 1, b - 1}}},
                 {Ink::Light, {{l + 1, b - 3}, {l + 1, t + 1}, {r - 2, t + 1}}}},
                2};
    case TabLook::PressedButton:
        return {{{Ink::Black, {{l, b - 1}, {l, t}, {r - 1, t}}},
                 {Ink::Light, {{r - 2, t + 1}, {r - 2, b - 2}, {l, b - 2}}},
                 {Ink::Highlight, {{r - 1, t}, {r - 1, b - 1}, {l - 1, b - 1}}},
                 {Ink::Shadow, {{l + 1, b - 3}, {l + 1, t + 1}, {r - 2, t + 1}}}},
                2};
    }
    // Reached only by a value outside the four looks: no bevel, and the caption gets the whole
    // face.
    return {{}, 0};
}

QColor colourOf(Ink ink, const BevelColors& bevel)
{
    switch (ink) {
    case Ink::Highlight: return QColor::fromRgb(bevel.highlight);
    case Ink::Shadow: return QColor::fromRgb(bevel.shadow);
    case Ink::Light: return QColor::fromRgb(bevel.light);
    case Ink::Black: break;
    }
    return QColor(0, 0, 0);
}

// The sign of a step from one coordinate to the other, so an end can be pulled back by one pixel.
int towards(int from, int to) { return to > from ? 1 : (to < from ? -1 : 0); }

// Lines here run straight across or down; each leaves out its last pixel.
void drawRun(QPainter& painter, const std::vector<QPoint>& points)
{
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPoint a = points[i - 1], b = points[i];
        // A repeated point is skipped; drawn, it would leave a single dot where nothing belongs.
        if (a == b) continue;
        // Pulls the end back one pixel towards the start: (0,0) to (18,0) is drawn as (0,0) to
        // (17,0).
        const QPoint end(b.x() - towards(a.x(), b.x()), b.y() - towards(a.y(), b.y()));
        painter.drawLine(a, end);
    }
}

} // namespace

QImage DrawTab(QSize size, TabLook look, const TabLookColors& colours, const QString& caption, const QFont& font,
               const QColor& captionColour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colours.face);
    QPainter painter(&image);
    const LookTable table = lookOf(look, 0, 0, size.width(), size.height());
    for (const Stroke& stroke : table.strokes) {
        painter.setPen(colourOf(stroke.ink, colours.bevel));
        drawRun(painter, stroke.points);
    }
    // With Normal's shrink of 2, a 20 x 10 tab gives the caption the box at (2,2) of size 16 x 6.
    const QRect captionRect = QRect(QPoint(0, 0), size).adjusted(table.shrink, table.shrink, -table.shrink, -table.shrink);
    painter.setFont(font);
    painter.setPen(captionColour);
    // TextShowMnemonic underlines the letter after '&' and hides the '&', matching the Alt+letter
    // accelerator taken from the same caption.
    painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, caption);
    return image;
}

} // namespace kv::uikit
