#pragma once
// A panel whose face shows a two-colour gradient in solid, stepped bands: the dark title strips of
// the launcher's docked panels. The bands come from integer arithmetic alone (never a smooth
// gradient), so each band's colour and size are the same on every machine.

#include "uikit/Panel.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <vector>

namespace kv::uikit {

// One solid band: `start` pixels into the gradient region, `size` pixels long (0 for an empty last
// band), in `color`.
struct GradientBand {
    int start;
    int size;
    QColor color;
};

// The bands over a region `length` pixels long from `from` to `to`. None when the region is empty or
// the colours show the same RGB value (there is nothing to step through).
std::vector<GradientBand> GradientBands(int length, const QColor& from, const QColor& to);

// The part of `area` the gradient covers: with `percent` 100 all of it; otherwise a strip of
// extent × percent / 100 pixels (at least 1) at the start keeps the plain face. May be empty.
QRect GradientRegion(const QRect& area, int percent, bool horizontal);

class TGradientPanel : public TPanel {
    Q_OBJECT
public:
    explicit TGradientPanel(QWidget* parent = nullptr);

    bool Horizontal() const { return horizontal_; }
    int Percent() const { return percent_; }
    VclColor Color1() const { return color1_; }
    VclColor Color2() const { return color2_; }

    // The setters only store the value; the owner repaints when it needs to.
    void setHorizontal(bool horizontal) { horizontal_ = horizontal; }
    void setPercent(int percent) { percent_ = percent; }
    void setColor1(VclColor color) { color1_ = color; }
    void setColor2(VclColor color) { color2_ = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintGradient(QPainter& painter);
    // Where the bands go (their image made ready); an empty rectangle when there are none.
    QRect bandsRect();
    // Makes `gradient_` the bands over a region of `size`; a null image when there are none.
    void prepareGradient(QSize size, const QColor& from, const QColor& to);

    bool horizontal_ = false;
    int percent_ = 0;
    VclColor color1_ = clBtnFace;
    VclColor color2_ = clWhite;
    // The bands of the last paint as one image: a title strip repaints far more often than its size
    // or colours change, and one copy of an image costs about what a solid fill does.
    QImage gradient_;
    QSize gradientSize_;
    QRgb gradientFrom_ = 0, gradientTo_ = 0;
    bool gradientHorizontal_ = false;
};

} // namespace kv::uikit
