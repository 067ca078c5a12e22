// Shortcut lists in bars: large images, small images, items drawn as buttons, a hot item under the
// pointer and an item being dragged with its drop marker showing.

#include "uikit/ImageList.h"
#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutList.h"
#include "uikit/ShortcutSheet.h"
#include "uikit/gallery/GalleryParts.h"
#include "uikit/gallery/Galleries.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::uikit::gallery {

namespace {

const char* const kModules[] = {"Clientes", "Facturas", "Albaranes", "Presupuestos", "Cobros pendientes"};

// A rounded square in one of a few colours with a letter on it, so each item's image is told apart.
QPixmap modulePicture(int size, int index)
{
    static const QColor colours[] = {{0x2e, 0x7d, 0x32}, {0x15, 0x65, 0xc0}, {0xef, 0x6c, 0x00},
                                     {0x6a, 0x1b, 0x9a}, {0xc6, 0x28, 0x28}};
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[index % 5]);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    painter.setPen(Qt::white);
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(size / 2);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString(QChar(kModules[index][0])));
    return picture;
}

TImageList* pictures(QObject* owner, int size)
{
    auto* list = new TImageList(size, size, owner);
    for (int i = 0; i < 5; ++i) list->Add(modulePicture(size, i));
    return list;
}

TShortcutBar* barWithList(QWidget* window, const char* name, TShortcutOptions options, TShortcutStyle style)
{
    auto* bar = new TShortcutBar;
    bar->setOptions(options);
    bar->setFixedSize(150, 330);
    TShortcutSheet* first = nullptr;
    for (const char* caption : {"Ventas", "Compras", "Almacén"}) {
        auto* sheet = new TShortcutSheet(bar);
        sheet->setCaption(QString::fromUtf8(caption));
        sheet->setShortcutBar(bar);
        if (!first) first = sheet;
    }
    auto* list = new TShortcutList(first);
    list->setObjectName(name);
    list->setLargeImages(pictures(window, 32));
    list->setSmallImages(pictures(window, 16));
    list->setStyle(style);
    for (int i = 0; i < 5; ++i) {
        TShortcutItem* item = list->Items().Add();
        item->setCaption(QString::fromUtf8(kModules[i]));
        item->setImageIndex(i);
        item->Data = 10001 + i;
    }
    bar->setActiveSheet(first);
    return bar;
}

void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Once the window is on screen: the pointer rests on an item of the "hot" list, and the first item
// of the "marker" list is being dragged above its third item. The drag ends with the window.
void startDemo(QWidget* window)
{
    auto* hot = window->findChild<TShortcutList*>("hot");
    auto* marker = window->findChild<TShortcutList*>("marker");
    if (!hot || !marker) return;
    const QPoint over = hot->GetImageRect(*hot->Items().GetItem(1)).center();
    QCursor::setPos(hot->mapToGlobal(over));
    send(hot, QEvent::MouseMove, over, Qt::NoButton);

    const QPoint press = marker->GetImageRect(*marker->Items().GetItem(0)).center();
    const QRect third = marker->GetItemRect(*marker->Items().GetItem(2));
    send(marker, QEvent::MouseMove, press, Qt::NoButton);
    send(marker, QEvent::MouseButtonPress, press, Qt::LeftButton);
    send(marker, QEvent::MouseMove, press + QPoint(8, 8), Qt::LeftButton);
    send(marker, QEvent::MouseMove, QPoint(marker->width() / 2, third.top() - marker->spacing() / 2), Qt::LeftButton);
}

} // namespace

QWidget* buildShortcutListGallery()
{
    auto* window = new QWidget;
    auto* layout = new QHBoxLayout(window);
    layout->addWidget(captioned("Iconos grandes", barWithList(window, "large", soFlatTabs | soButtonTabs, ssLargeImages)));
    layout->addWidget(captioned("Iconos pequeños", barWithList(window, "small", soFlatTabs | soButtonTabs, ssSmallImages)));
    layout->addWidget(captioned("Elementos como botones",
                                barWithList(window, "hot", soFlatTabs | soButtonTabs | soButtonItems, ssLargeImages)));
    layout->addWidget(captioned("Arrastrando", barWithList(window, "marker", soFlatTabs | soButtonTabs, ssLargeImages)));
    QTimer::singleShot(100, window, [window] { startDemo(window); });
    return window;
}

} // namespace kv::uikit::gallery
