// The kit's gallery: the controls built so far, side by side, in the states a user meets first.
// `--shot FILE` saves the window as a PNG and exits (for review under a virtual display).

#include "uikit/GradientPanel.h"
#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutSheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <iostream>

namespace {

using namespace kv::uikit;

QWidget* titleStrips()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    // The bands cover the panel's own caption, so a title strip carries its text as a label on top,
    // as the launcher's strips do.
    // A strip banded only on its right half keeps its text on the plain half, in the window's text colour.
    struct Strip { const char* caption; bool horizontal; int percent; };
    for (const Strip& s : {Strip{"Degradado vertical", false, 100}, Strip{"Degradado horizontal", true, 100},
                           Strip{"Mitad derecha", true, 50}}) {
        auto* panel = new TGradientPanel;
        auto* title = new QLabel(QString::fromUtf8(s.caption), panel);
        title->setStyleSheet(s.percent == 100 ? "color: white; font-weight: bold; background: transparent;"
                                              : "font-weight: bold; background: transparent;");
        title->move(8, 5);
        panel->setHorizontal(s.horizontal);
        panel->setPercent(s.percent);
        panel->setColor1(VclColor::fromRgb(86, 133, 212));
        panel->setColor2(clNavy);
        panel->setFixedSize(300, 26);
        layout->addWidget(panel);
    }
    auto* plain = new TPanel;
    plain->setCaption(QString::fromUtf8("Panel con bisel"));
    plain->setBevelInner(TBevelCut::bvLowered);
    plain->setFixedSize(300, 40);
    layout->addWidget(plain);
    layout->addStretch();
    return column;
}

TShortcutBar* moduleBar()
{
    auto* bar = new TShortcutBar;
    TShortcutSheet* first = nullptr;
    for (const char* caption : {"Ventas", "Stock", "Compras", "Contabilidad"}) {
        auto* sheet = new TShortcutSheet(bar);
        sheet->setCaption(QString::fromUtf8(caption));
        sheet->setShortcutBar(bar);
        if (!first) first = sheet;
    }
    bar->setFixedSize(140, 240);
    bar->setActiveSheet(first);
    return bar;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QString shot;
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype at = arguments.indexOf("--shot"); at >= 0 && at + 1 < arguments.size()) shot = arguments[at + 1];

    QWidget window;
    window.setWindowTitle(QString::fromUtf8("Controles del kit"));
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(moduleBar());
    layout->addWidget(titleStrips());
    window.show();
    if (shot.isEmpty()) return QApplication::exec();
    QTimer::singleShot(300, [&] {
        const bool saved = window.grab().save(shot, "PNG");
        if (!saved) std::cerr << "uikit-gallery: could not write " << shot.toStdString() << '\n';
        QApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
