#include "launcher/ui/KeyPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace kv::launcher {

QPixmap KeyPicture(int size, qreal devicePixelRatio)
{
    QPixmap picture(QSize(size, size) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);   // drawn on a 32-unit grid

    const QColor gold(0xE0, 0xA8, 0x20);
    const QColor edge(0x80, 0x58, 0x08);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(gold);

    // The blade with two teeth, running from the bow to the lower right.
    QPainterPath blade;
    blade.moveTo(12, 13);
    blade.lineTo(29, 13);
    blade.lineTo(29, 17);
    blade.lineTo(27, 17);
    blade.lineTo(27, 21);
    blade.lineTo(24, 21);
    blade.lineTo(24, 17);
    blade.lineTo(22, 17);
    blade.lineTo(22, 20);
    blade.lineTo(19, 20);
    blade.lineTo(19, 17);
    blade.lineTo(12, 17);
    blade.closeSubpath();
    p.drawPath(blade);

    // The bow, with its hole showing through.
    QPainterPath bow;
    bow.addEllipse(QPointF(9, 15), 7.5, 7.5);
    QPainterPath hole;
    hole.addEllipse(QPointF(7, 15), 2.5, 2.5);
    p.drawPath(bow.subtracted(hole));

    // A highlight on the bow.
    p.setPen(QPen(QColor(0xFF, 0xE8, 0x9A), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3.5, 9.5, 11, 11), 60 * 16, 80 * 16);
    return picture;
}

} // namespace kv::launcher
