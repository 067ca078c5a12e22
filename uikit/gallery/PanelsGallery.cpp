// Panels and gradient title strips as the launcher uses them, and the Office-11 colour set derived
// from the application's palette (its first colours, as swatches).

#include "uikit/GradientPanel.h"
#include "uikit/Office11Colors.h"
#include "uikit/gallery/Galleries.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMetaProperty>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::uikit::gallery {

namespace {

// The bands cover the panel's own caption, so a title strip carries its text as a label on top,
// as the launcher's strips do. A strip banded on its right half keeps its text on the plain half.
QWidget* titleStrips()
{
    auto* column = new QWidget;
    column->setObjectName("titleStrips");
    auto* layout = new QVBoxLayout(column);
    struct Strip { const char* name; const char* caption; bool horizontal; int percent; };
    for (const Strip& s : {Strip{"vertical", "Degradado vertical", false, 100},
                           Strip{"horizontal", "Degradado horizontal", true, 100},
                           Strip{"half", "Mitad derecha", true, 50}}) {
        auto* panel = new TGradientPanel;
        panel->setObjectName(s.name);
        auto* title = new QLabel(QString::fromUtf8(s.caption), panel);
        title->setStyleSheet(s.percent == 100 ? "color: white; font-weight: bold; background: transparent;"
                                              : "font-weight: bold; background: transparent;");
        title->move(8, 5);
        panel->setBevelOuter(TBevelCut::bvNone);
        panel->setHorizontal(s.horizontal);
        panel->setPercent(s.percent);
        panel->setColor1(VclColor::fromRgb(86, 133, 212));
        panel->setColor2(clNavy);
        panel->setFixedSize(300, 26);
        layout->addWidget(panel);
    }
    auto* plain = new TPanel;
    plain->setObjectName("bevelled");
    plain->setCaption(QString::fromUtf8("Panel con bisel"));
    plain->setBevelInner(TBevelCut::bvLowered);
    plain->setFixedSize(300, 40);
    layout->addWidget(plain);
    layout->addStretch();
    return column;
}

QWidget* officeSwatches()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    const TdxOffice11Colors colours(QApplication::palette());
    const QMetaObject& meta = TdxOffice11Colors::staticMetaObject;
    const int shown = std::min(meta.propertyCount(), 12);
    for (int i = 0; i < shown; ++i) {
        const QMetaProperty property = meta.property(i);
        const QVariant value = property.readOnGadget(&colours);
        if (!value.canConvert<QColor>()) continue;
        auto* swatch = new QLabel;
        swatch->setFixedSize(24, 16);
        swatch->setStyleSheet(QString("background: %1; border: 1px solid black;").arg(value.value<QColor>().name()));
        grid->addWidget(swatch, i, 0);
        grid->addWidget(new QLabel(QString::fromLatin1(property.name()).remove("Office11")), i, 1);
    }
    return box;
}

} // namespace

QWidget* buildPanelsGallery()
{
    auto* window = new QWidget;
    auto* layout = new QHBoxLayout(window);
    layout->addWidget(titleStrips());
    layout->addWidget(officeSwatches());
    return window;
}

} // namespace kv::uikit::gallery
