/*
 * Keeps pixmaps all of one cell size, added in order and addressed by index. Changes to the size
 * or contents emit changed, except when nothing actually changes. Drawing and icon lookups ignore
 * indexes outside the list.
 */
#include "uikit/ImageList.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace kv::uikit {

// Negative sizes are clamped to 0.
TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), width_(std::max(width, 0)), height_(std::max(height, 0))
{
}

void TImageList::setSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size keeps the images and emits nothing.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // Images of the old size would not line up with the new cells, as the system's lists drop them too.
    images_.clear();
    emit changed();
}

int TImageList::Add(const QPixmap& image)
{
    const QSize size(width_, height_);
    // Scaling ignores the aspect ratio, so every stored image is exactly the cell size.
    images_.push_back(image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    emit changed();
    return Count() - 1;
}

void TImageList::Clear()
{
    // Clearing an empty list emits nothing.
    if (images_.empty()) return;
    images_.clear();
    emit changed();
}

void TImageList::Draw(QPainter& painter, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count()) return;
    const QPixmap& image = images_[static_cast<std::size_t>(index)];
    if (enabled) {
        painter.drawPixmap(x, y, image);
        return;
    }
    QStyleOption option;
    option.palette = QApplication::palette();
    // The greyed image comes from the style's disabled icon mode under the application palette.
    painter.drawPixmap(x, y, QApplication::style()->generatedIconPixmap(QIcon::Disabled, image, &option));
}

QIcon TImageList::Icon(int index) const
{
    if (index < 0 || index >= Count()) return {};
    return QIcon(images_[static_cast<std::size_t>(index)]);
}

} // namespace kv::uikit
