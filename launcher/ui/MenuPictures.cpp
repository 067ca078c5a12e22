/*
 * Draws module and folder pictures with QPainter into transparent square pixmaps. Each picture is
 * laid out on a 16-unit grid that is scaled to the requested size, and its colours come from its
 * index through hueFor. AppendMenuPictures fills an image list at that list's width, so every
 * picture in it shares one size.
 */
#include "launcher/ui/MenuPictures.h"

#include "launcher/ui/MenuImages.h"
#include "uikit/ImageList.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace kv::launcher {

namespace {

// Spread the hues so neighbouring indexes never look alike.
QColor hueFor(int index, int saturation, int value)
{
    // The hue steps 47 degrees per index and wraps at 360: index 1 gives 47, and index 8 gives 376
    // % 360 = 16.
    return QColor::fromHsv((index * 47) % 360, saturation, value);
}

QPixmap blank(int size)
{
    QPixmap picture(size, size);
    // Everything outside the drawn shape, such as the tile's rounded corners or the space beside
    // the folder's tab, stays transparent.
    picture.fill(Qt::transparent);
    return picture;
}

} // namespace

QPixmap ModulePicture(int index, int size)
{
    QPixmap picture = blank(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    // The tile is inset by half a unit on every side, so the pen, one unit wide and centred on the
    // edge, stays inside the pixmap.
    const QRectF tile(unit * 0.5, unit * 0.5, size - unit, size - unit);
    painter.setPen(QPen(hueFor(index, 200, 120), unit));
    painter.setBrush(hueFor(index, 170, 230));
    painter.drawRoundedRect(tile, unit * 3, unit * 3);
    // A mark of up to three bars whose heights follow the index, so every module reads differently.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int bar = 0; bar < 3; ++bar) {
        // Heights run from 3 to 9 units, and every bar ends at unit 13. For index 5 the bars are
        // 3+5%7=8, 3+(5/3+2)%7=6 and 3+(5/6+4)%7=7 units high.
        const int height = 3 + (index / (bar == 0 ? 1 : bar * 3) + bar * 2) % 7;
        painter.drawRect(QRectF(unit * (3.5 + bar * 3.5), unit * (13 - height), unit * 2.5, unit * height));
    }
    return picture;
}

QPixmap FolderPicture(int index, int size)
{
    QPixmap picture = blank(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    QPainterPath folder;
    folder.moveTo(unit * 1, unit * 3);
    folder.lineTo(unit * 6, unit * 3);
    folder.lineTo(unit * 7.5, unit * 4.5);
    folder.lineTo(unit * 15, unit * 4.5);
    folder.lineTo(unit * 15, unit * 14);
    folder.lineTo(unit * 1, unit * 14);
    folder.closeSubpath();
    painter.setPen(QPen(hueFor(index, 220, 110), unit));
    painter.setBrush(hueFor(index, 120, 245));
    painter.drawPath(folder);
    // The folder's front flap, in the stronger shade.
    painter.setBrush(hueFor(index, 190, 215));
    painter.drawRect(QRectF(unit * 1, unit * 6.5, unit * 14, unit * 7.5));
    return picture;
}

void AppendMenuPictures(uikit::TImageList& images)
{
    const int size = images.Width();
    for (int i = 0; i < ModuleImageCount; ++i) images.Add(ModulePicture(i, size));
    for (int i = 0; i < FolderImageCount; ++i) images.Add(FolderPicture(i, size));
}

} // namespace kv::launcher
