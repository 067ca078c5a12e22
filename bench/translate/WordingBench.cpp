// The country wording against the bare work around it: translating 60 typical captions against only
// splitting them at the same delimiters, and translating a window of 400 controls for a Chilean
// company against the same walk reading every text without translating it. The window is translated
// again in every round: after the first one nothing is written, so a round is the walk and the
// lookups of every word.

#include "bench/common/BenchReport.h"
#include "uikit/translate/country/TTalvoTranslator.h"
#include "uikit/translate/forms/TranslateControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kv::uikit;

constexpr int kGroups = 40;   // ten controls each

const std::vector<std::string>& captions()
{
    static const std::vector<std::string> texts = [] {
        const std::vector<std::string> samples = {
            "Datos de la Provincia:", "Nro. de legajo", "Teléfono", "Obra Social del empleado",
            "Cuit (sin guiones)", "Fecha de ingreso", "Importe S.A.C.", "Localidad, Provincia",
            "Remun. total", "Observaciones\r\nadicionales", "Cuenta contable", "&Aceptar",
        };
        std::vector<std::string> all;
        for (int round = 0; round < 5; ++round)
            all.insert(all.end(), samples.begin(), samples.end());
        return all;
    }();
    return texts;
}

void BM_SplitCaptions(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t words = 0;
        for (const std::string& caption : captions())
            for (std::string_view rest = caption; !rest.empty(); ++words) {
                const auto token = TTalvoTranslator::NextToken(rest);
                rest = token.position == std::string_view::npos ? std::string_view{}
                                                                 : rest.substr(token.position + token.text.size());
            }
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_SplitCaptions)->Unit(benchmark::kMicrosecond);

void BM_TranslateCaptions(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t size = 0;
        for (const std::string& caption : captions())
            size += TTalvoTranslator::Translate(caption, -1, TTalvoTranslator::kChilean).size();
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_TranslateCaptions)->Unit(benchmark::kMicrosecond);

// Forty group boxes, each with four labels with hints, three check boxes and three buttons.
std::unique_ptr<QWidget> sampleWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle("Legajos por Provincia");
    const auto& texts = captions();
    std::size_t next = 0;
    auto text = [&] { return QString::fromStdString(texts[next++ % texts.size()]); };
    for (int g = 0; g < kGroups; ++g) {
        auto* group = new QGroupBox(text(), window.get());
        for (int i = 0; i < 4; ++i)
            (new QLabel(text(), group))->setToolTip(text());
        for (int i = 0; i < 3; ++i)
            new QCheckBox(text(), group);
        for (int i = 0; i < 3; ++i)
            new QPushButton(text(), group);
    }
    return window;
}

void BM_WalkWindow(benchmark::State& state)
{
    const auto window = sampleWindow();
    for (auto _ : state) {
        std::size_t size = 0;
        TranslateForm(window.get(), [&size](std::string_view text) {
            size += text.size();
            return std::string(text);
        });
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_WalkWindow)->Unit(benchmark::kMicrosecond);

void BM_TranslateWindow(benchmark::State& state)
{
    const auto window = sampleWindow();
    for (auto _ : state)
        InternacionalizarFormulario(window.get(), -1, "CL", 0);
    if (window->windowTitle() != QStringLiteral("Legajos por Región"))
        state.SkipWithError("the window was not translated");
}
BENCHMARK(BM_TranslateWindow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    TTalvoTranslator::Initialize();
    kv::bench::RatioReporter reporter;
    kv::bench::RunBenchmarks(argc, argv, reporter);
    using kv::bench::PrintRatio;
    PrintRatio(std::cout, reporter, "translating 60 captions / splitting them", "BM_TranslateCaptions",
               "BM_SplitCaptions", 10);
    PrintRatio(std::cout, reporter, "translating a window of 400 controls / reading its texts",
               "BM_TranslateWindow", "BM_WalkWindow", 8);
    return 0;
}
