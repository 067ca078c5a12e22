// Painting the kit's controls offscreen against plain widgets showing the same: a 30-sheet shortcut
// bar against a column of 30 labels, a 500-item shortcut list against 500 labels, and a full-width
// gradient title strip against a solid fill. Each pair paints into an image of the same size through
// the same path (QWidget::render), so the ratio is the cost of the control's own drawing.

#include "uikit/GradientPanel.h"
#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutList.h"
#include "uikit/ShortcutSheet.h"

#include "uikit/testing/FixedLook.h"

#include "bench/common/BenchReport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace kv::uikit;

constexpr int kSheets = 30;
constexpr int kItems = 500;
const QSize kBarSize(120, 700);
const QSize kStripSize(1920, 40);

QString sheetCaption(int n) { return QString("Módulo de gestión %1").arg(n); }
QString itemCaption(int n) { return QString("Factura electrónica %1").arg(n); }

// Paints `widget` into `image` once per iteration; the widget is laid out and polished beforehand.
void paintLoop(benchmark::State& state, QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    widget.ensurePolished();
    widget.render(&image);
    for (auto _ : state) {
        widget.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A column of labels with the given captions, the size of the control it is measured against.
std::unique_ptr<QWidget> labelColumn(int count, QString (*caption)(int), QSize size)
{
    auto column = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(column.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int n = 0; n < count; ++n) layout->addWidget(new QLabel(caption(n)));
    column->resize(size);
    layout->activate();
    return column;
}

void BM_LabelColumn30(benchmark::State& state)
{
    const std::unique_ptr<QWidget> column = labelColumn(kSheets, sheetCaption, kBarSize);
    paintLoop(state, *column);
}
BENCHMARK(BM_LabelColumn30)->Unit(benchmark::kMicrosecond);

void BM_ShortcutBar30(benchmark::State& state)
{
    TShortcutBar bar;
    bar.resize(kBarSize);
    for (int n = 0; n < kSheets; ++n) {
        auto* sheet = new TShortcutSheet(&bar);
        sheet->setCaption(sheetCaption(n));
        sheet->setShortcutBar(&bar);
    }
    bar.setActiveSheet(bar.sheet(kSheets / 2));
    paintLoop(state, bar);
}
BENCHMARK(BM_ShortcutBar30)->Unit(benchmark::kMicrosecond);

// The list tall enough to show all its items, so that every one of them is painted, as every label is.
std::unique_ptr<TShortcutList> fullList()
{
    auto list = std::make_unique<TShortcutList>();
    list->setStyle(ssSmallImages);
    list->resize(kBarSize);
    for (int n = 0; n < kItems; ++n) list->Items().Add()->setCaption(itemCaption(n));
    list->LayoutItems();
    const QRect last = list->GetItemRect(*list->Items().GetItem(kItems - 1));
    list->resize(kBarSize.width(), last.bottom() + 1 + list->spacing() / 2);
    return list;
}

QSize fullListSize() { return fullList()->size(); }

void BM_LabelColumn500(benchmark::State& state)
{
    const std::unique_ptr<QWidget> column = labelColumn(kItems, itemCaption, fullListSize());
    paintLoop(state, *column);
}
BENCHMARK(BM_LabelColumn500)->Unit(benchmark::kMicrosecond);

void BM_ShortcutList500(benchmark::State& state)
{
    const std::unique_ptr<TShortcutList> list = fullList();
    state.counters["height"] = list->height();
    paintLoop(state, *list);
}
BENCHMARK(BM_ShortcutList500)->Unit(benchmark::kMicrosecond);

void BM_SolidFill(benchmark::State& state)
{
    QWidget solid;
    solid.setAutoFillBackground(true);
    QPalette palette = solid.palette();
    palette.setColor(QPalette::Window, QColor(0, 45, 150));
    solid.setPalette(palette);
    solid.resize(kStripSize);
    paintLoop(state, solid);
}
BENCHMARK(BM_SolidFill)->Unit(benchmark::kMicrosecond);

void BM_GradientPanel(benchmark::State& state)
{
    TGradientPanel panel;
    panel.setHorizontal(true);
    panel.setPercent(100);
    panel.setColor1(VclColor::fromRgb(89, 135, 214));
    panel.setColor2(VclColor::fromRgb(0, 45, 150));
    panel.resize(kStripSize);
    paintLoop(state, panel);
}
BENCHMARK(BM_GradientPanel)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    kv::uikit::test::useFixedLook();

    kv::bench::RatioReporter reporter;
    kv::bench::RunBenchmarks(argc, argv, reporter);

    using kv::bench::PrintRatio;
    PrintRatio(std::cout, reporter, "shortcut bar of 30 sheets / 30 labels", "BM_ShortcutBar30", "BM_LabelColumn30", 3);
    PrintRatio(std::cout, reporter, "shortcut list of 500 items / 500 labels", "BM_ShortcutList500", "BM_LabelColumn500",
               3);
    PrintRatio(std::cout, reporter, "gradient strip 1920x40 / solid fill", "BM_GradientPanel", "BM_SolidFill", 2);
    return 0;
}
