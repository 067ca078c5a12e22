#include "uikit/GradientPanel.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace kv::uikit {
namespace {

int largestChannelDifference(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Each step truncates toward zero, so band 0 is the start colour and the last band only nearly the
// end colour.
int channelAt(int from, int to, int band, int bands)
{
    return from + ((100 * (to - from)) / bands * band) / 100;
}

} // namespace

std::vector<GradientBand> GradientBands(int length, const QColor& from, const QColor& to)
{
    const int difference = largestChannelDifference(from, to);
    if (length <= 0 || difference == 0) return {};
    const int bandSize = difference >= length ? 1 : (difference + length - 1) / difference;
    const int bands = length / bandSize;
    if (bands == 0) return {};
    std::vector<GradientBand> result;
    result.reserve(std::size_t(bands) + 1);
    for (int i = 0; i <= bands; ++i) {
        const int start = i * bandSize;
        const QColor color(channelAt(from.red(), to.red(), i, bands), channelAt(from.green(), to.green(), i, bands),
                           channelAt(from.blue(), to.blue(), i, bands));
        result.push_back({start, std::min(bandSize, length - start), color});
    }
    return result;
}

QRect GradientRegion(const QRect& area, int percent, bool horizontal)
{
    if (percent == 100) return area;
    const int extent = horizontal ? area.width() : area.height();
    // A skip past the end leaves a negative extent: an empty region. Capped so that no percentage
    // can overflow the arithmetic.
    const std::int64_t wanted = std::int64_t{extent} * percent / 100;
    const int skip = int(std::clamp<std::int64_t>(wanted, 1, std::max(extent, 0) + std::int64_t{1}));
    if (horizontal) return QRect(area.left() + skip, area.top(), extent - skip, area.height());
    return QRect(area.left(), area.top() + skip, area.width(), extent - skip);
}

TGradientPanel::TGradientPanel(QWidget* parent) : TPanel(parent) {}

void TGradientPanel::paintEvent(QPaintEvent*)
{
    // Nothing may leave an event handler; a failed paint leaves what was drawn so far.
    try {
        QPainter painter(this);
        // The bands cover the plain face and its caption there: painting those first would only be
        // painted over.
        const QRect bands = bandsRect();
        if (!bands.isEmpty()) painter.setClipRegion(QRegion(rect()).subtracted(bands));
        paintPanel(painter);
        painter.setClipping(false);
        PaintGradient(painter);
    } catch (const std::exception&) {
    }
}

void TGradientPanel::PaintGradient(QPainter& painter)
{
    const QRect bands = bandsRect();
    if (!bands.isEmpty()) painter.drawImage(bands.topLeft(), gradient_);
}

QRect TGradientPanel::bandsRect()
{
    // A bevel of space is inside the frame but adds no border of its own.
    auto cut = [](TBevelCut bevel) { return bevel == TBevelCut::bvRaised || bevel == TBevelCut::bvLowered; };
    const int border = BevelWidth() * (int(cut(BevelInner())) + int(cut(BevelOuter())));
    const QRect area(border, border, width() - 2 * border, height() - 2 * border);
    if (color1_ == color2_) return {};
    const QRect region = GradientRegion(area, percent_, horizontal_);
    if (region.width() <= 0 || region.height() <= 0) return {};
    prepareGradient(region.size(), rgbOf(color1_), rgbOf(color2_));
    return gradient_.isNull() ? QRect() : region;
}

void TGradientPanel::prepareGradient(QSize size, const QColor& from, const QColor& to)
{
    if (gradientSize_ == size && gradientFrom_ == from.rgb() && gradientTo_ == to.rgb() &&
        gradientHorizontal_ == horizontal_)
        return;
    gradientSize_ = size;
    gradientFrom_ = from.rgb();
    gradientTo_ = to.rgb();
    gradientHorizontal_ = horizontal_;
    gradient_ = QImage();
    const std::vector<GradientBand> bands = GradientBands(horizontal_ ? size.width() : size.height(), from, to);
    if (bands.empty()) return;
    // The bands cover the whole length, so every pixel is written below.
    gradient_ = QImage(size, QImage::Format_RGB32);
    const auto line = [this](int y) { return reinterpret_cast<QRgb*>(gradient_.scanLine(y)); };
    for (const GradientBand& band : bands) {
        const QRgb colour = band.color.rgb();
        if (horizontal_) {
            std::fill(line(0) + band.start, line(0) + band.start + band.size, colour);
        } else {
            for (int y = band.start; y < band.start + band.size; ++y) std::fill(line(y), line(y) + size.width(), colour);
        }
    }
    // Every row of a horizontal gradient is its first one.
    if (horizontal_)
        for (int y = 1; y < size.height(); ++y) std::copy(line(0), line(0) + size.width(), line(y));
}

} // namespace kv::uikit
