// The main window's menu search as its user waits for it: 20,000 menu nodes in ten modules, all
// loaded, and "fact ventas" typed one key at a time. Each key is searched as the window's search
// timer does it (MenuSearchBox::Search, the call its timeout makes), timed until the drop-down is
// filled and dropped down, and until its list is painted and the loop idle. Baseline: the plain
// SearchMenuTree over the same ten trees for the same words, no widgets. The first search of a
// round also loads the nine menus not opened yet; it is shown apart.
//
//     bench_menu_search [--rounds N (15)]
//
// Offscreen with the plain Unix event dispatcher (see bench/launcher/EventLoopIdle.h).

#include "bench/common/BenchReport.h"
#include "bench/launcher/EventLoopIdle.h"
#include "bench/search/SearchCompany.h"
#include "launcher/ui/MenuSearchBox.h"
#include "launcher/ui/TMainWindowModules.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kv::bench {
namespace {

using namespace kv::launcher;

constexpr std::string_view Typed = "fact ventas";
constexpr double AimMs = 5;
constexpr int WarmUpRounds = 2;

struct SearchWindow {
    std::shared_ptr<SearchCompanyAdapter> adapter = std::make_shared<SearchCompanyAdapter>();
    std::unique_ptr<TfrmMenuKovex> window;
    TMainWindowModules* modules = nullptr;
    MenuSearchBox* box = nullptr;
};

void OpenWindow(SearchWindow& open, const std::filesystem::path& workingDir)
{
    open.adapter->workingDir = workingDir.string();
    MenuWindowOptions options;
    options.adapterFactory = [adapter = open.adapter]() -> std::shared_ptr<IMenuPlatformAdapter> { return adapter; };
    options.parameters = std::vector<std::string>{};
    options.screenWidth = [] { return 1280; };
    const MainWindowModulesFactory make = MakeMainWindowModules();
    auto made = std::make_shared<TMainWindowModules*>(nullptr);
    options.modulesFactory = [made, make](TfrmMenuKovex& window, IMenuPlatformAdapter& adapter) {
        auto modules = make(window, adapter);
        *made = static_cast<TMainWindowModules*>(modules.get());
        return modules;
    };
    open.window = std::make_unique<TfrmMenuKovex>(std::move(options));
    open.modules = *made;
    open.box = open.window->cbBuscar;
    open.window->resize(1100, 700);
    open.window->show();
    WaitUntilPaintedAndIdle(open.window.get());
    if (!open.modules || open.modules->CurrentModule() != SearchModules().front().number)
        throw std::runtime_error("the window did not open on its first module");
}

struct KeyTimes {
    double filled;    // Search returned: the items replaced and the list dropped down
    double painted;   // the list painted and the loop idle
    std::size_t results;
};

// One pause after a key: the text as typed so far, searched as the timer's timeout does.
KeyTimes SearchTyped(SearchWindow& open, std::string_view typed)
{
    open.box->lineEdit()->setText(QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size())));
    KeyTimes times{};
    times.painted = TimedMs([&] {
        times.filled = TimedMs([&] { open.box->Search(); });
        if (!open.box->view()->isVisible()) throw std::runtime_error("nothing dropped down for " + std::string(typed));
        WaitUntilPaintedAndIdle(open.box->view()->viewport());
    });
    times.results = open.box->Results().size();
    if (static_cast<std::size_t>(open.box->count()) != times.results)
        throw std::runtime_error("the drop-down does not list every result");
    return times;
}

// The same search with no widget in the way: the ten trees, current module first.
double PureSearch(const SearchWindow& open, std::string_view typed, std::size_t& found)
{
    const std::vector<std::string> words = FoldedSearchWords(typed);
    std::vector<MenuSearchResult> results;
    const double ms = TimedMs([&] {
        for (const SearchModule& module : SearchModules()) {
            TMenuTreeView* tree = open.modules->TreeOf(module.number);
            SearchMenuTree(*tree, module.number, module.name, words,
                           [tree](std::size_t index) { return tree->FoldedText(index); }, results);
        }
    });
    found = results.size();
    return ms;
}

struct Figures {
    std::vector<double> firstSearch;                       // the nine menus loaded on the way
    std::vector<std::vector<KeyTimes>> keys;               // per key of Typed, per round
    std::vector<std::vector<double>> pure;                 // the same
    std::vector<std::size_t> pureResults;
};

void RunRound(const std::filesystem::path& workingDir, Figures& figures, bool keep)
{
    SearchWindow open;
    OpenWindow(open, workingDir);
    const KeyTimes first = SearchTyped(open, Typed);
    if (open.adapter->menuLoads.size() != SearchModules().size() || first.results != FactVentasMatches)
        throw std::runtime_error("the first search did not load every menu or missed matches");
    for (const SearchModule& module : SearchModules())
        if (open.modules->TreeOf(module.number)->Count() != NodesPerModule)
            throw std::runtime_error("the menu of " + module.name + " is not whole");
    open.box->hidePopup();
    for (std::size_t key = 1; key <= Typed.size(); ++key) {
        const KeyTimes times = SearchTyped(open, Typed.substr(0, key));
        std::size_t found = 0;
        const double pure = PureSearch(open, Typed.substr(0, key), found);
        if (found != times.results) throw std::runtime_error("the window and the plain search disagree");
        if (!keep) continue;
        figures.keys[key - 1].push_back(times);
        figures.pure[key - 1].push_back(pure);
        figures.pureResults[key - 1] = found;
    }
    if (keep) figures.firstSearch.push_back(first.filled);
    for (const SearchModule& module : SearchModules())
        if (open.adapter->menuLoads[module.number] != 1) throw std::runtime_error("a menu was loaded twice");
}

template <class Pick>
std::vector<double> Column(const std::vector<KeyTimes>& times, Pick pick)
{
    std::vector<double> values;
    for (const KeyTimes& t : times) values.push_back(pick(t));
    return values;
}

void Report(const Figures& figures, int rounds)
{
    std::vector<double> filled, painted, pure;
    std::cout << std::fixed << std::setprecision(2) << "menu search over " << SearchModules().size() * NodesPerModule
              << " nodes in " << SearchModules().size() << " modules, all loaded, \"" << Typed << "\" typed, "
              << rounds << " rounds (median ms; dispatcher " << DispatcherName() << ")\n"
              << "  typed         results   filled  painted     pure\n";
    for (std::size_t key = 0; key < Typed.size(); ++key) {
        const auto& times = figures.keys[key];
        const std::vector<double> f = Column(times, [](const KeyTimes& t) { return t.filled; });
        const std::vector<double> p = Column(times, [](const KeyTimes& t) { return t.painted; });
        filled.insert(filled.end(), f.begin(), f.end());
        painted.insert(painted.end(), p.begin(), p.end());
        pure.insert(pure.end(), figures.pure[key].begin(), figures.pure[key].end());
        std::cout << "  " << std::left << std::setw(12) << ("\"" + std::string(Typed.substr(0, key + 1)) + "\"")
                  << std::right << std::setw(9) << figures.pureResults[key] << std::setw(9) << Median(f)
                  << std::setw(9) << Median(p) << std::setw(9) << Median(figures.pure[key]) << '\n';
    }
    const std::size_t last = Typed.size() - 1;
    PrintAim(std::cout, "  per key, timeout to the list filled and dropped down", Median(filled), AimMs);
    std::cout << "  per key, to the list painted and the loop idle: " << Median(painted) << " ms\n";
    PrintAim(std::cout, "  \"fact ventas\" (40 results), timeout to the list filled",
             Median(Column(figures.keys[last], [](const KeyTimes& t) { return t.filled; })), AimMs);
    std::cout << "  baseline, SearchMenuTree over the same nodes: per key " << Median(pure) << " ms, \"fact ventas\" "
              << Median(figures.pure[last]) << " ms\n"
              << "  the first search, the nine unopened menus loaded on the way: " << Median(figures.firstSearch)
              << " ms\n";
    PrintRatio(std::cout, "  window search / plain search, per key", Median(filled), Median(pure), 0);
}

// The offscreen platform names every window feature it lacks, each time a drop-down opens; the
// report would drown in it.
void QuietOffscreenNotices()
{
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
        if (previous) previous(type, context, text);
    });
}

int ParseRounds(int argc, char** argv)
{
    int rounds = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string_view(argv[i]) != "--rounds") throw std::invalid_argument("unknown option " + std::string(argv[i]));
        rounds = std::clamp(std::atoi(argv[i + 1]), 1, 200);
    }
    return rounds;
}

int Run(int argc, char** argv)
{
    const int rounds = ParseRounds(argc, argv);
    // The window's settings, layout and log stay in a folder of this run.
    kv::testing::TempFolder root;
    ::setenv("KOVEX_ROOT", root.path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_NO_GLIB", "1", 0);
    QuietOffscreenNotices();
    QApplication application(argc, argv);
    Figures figures;
    figures.keys.resize(Typed.size());
    figures.pure.resize(Typed.size());
    figures.pureResults.resize(Typed.size());
    for (int i = 0; i < WarmUpRounds + rounds; ++i) RunRound(root / "Wrk", figures, i >= WarmUpRounds);
    Report(figures, rounds);
    return 0;
}

} // namespace
} // namespace kv::bench

int main(int argc, char** argv)
{
    try {
        return kv::bench::Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "bench_menu_search: " << error.what() << '\n';
        return 1;
    }
}
