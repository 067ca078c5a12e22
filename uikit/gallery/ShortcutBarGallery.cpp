// Shortcut bars side by side: the default flat tabs (a one-pixel frame, black edges on the page),
// normal tabs, a coloured tab face, and a bar whose tabs do not fit (scroll buttons shown). Each
// caption marks its accelerator letter.

#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutSheet.h"
#include "uikit/gallery/GalleryParts.h"
#include "uikit/gallery/Galleries.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv::uikit::gallery {

namespace {

TShortcutBar* moduleBar(const char* name, TShortcutOptions options, int height, int minSheetHeight = 0)
{
    auto* bar = new TShortcutBar;
    bar->setObjectName(name);
    bar->setOptions(options);
    TShortcutSheet* second = nullptr;
    for (const char* caption : {"&Ventas", "&Stock", "&Compras", "C&ontabilidad", "&Tesorería"}) {
        auto* sheet = new TShortcutSheet(bar);
        sheet->setCaption(QString::fromUtf8(caption));
        sheet->setShortcutBar(bar);
        if (!second && bar->sheetCount() == 2) second = sheet;
    }
    bar->setMinSheetHeight(minSheetHeight);
    bar->setFixedSize(120, height);
    bar->setActiveSheet(second);
    return bar;
}

} // namespace

QWidget* buildShortcutBarGallery()
{
    auto* window = new QWidget;
    auto* layout = new QHBoxLayout(window);
    layout->addWidget(captioned("Pestañas planas", moduleBar("flat", soFlatTabs | soButtonTabs | soAnimatedSheets, 240)));
    layout->addWidget(captioned("Pestañas normales", moduleBar("normal", soButtonTabs | soHotTabs, 240)));
    TShortcutBar* coloured = moduleBar("coloured", soButtonTabs | soHotTabs, 240);
    coloured->setTabColor(QColor(101, 101, 101));
    layout->addWidget(captioned("Color de pestaña", coloured));
    layout->addWidget(captioned("No caben", moduleBar("overflow", soFlatTabs | soButtonTabs, 150, 100)));
    return window;
}

} // namespace kv::uikit::gallery
