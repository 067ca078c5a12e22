/*
 * Times how long showing a 2,000-entry module menu takes in the main window, against a plain tree
 * of the same items. Each round opens a fresh window on a scripted server. The window starts on a
 * small module and waits until it is painted and idle. The round then shows the large module and
 * waits until its tree viewport is painted and idle. The window is destroyed next, and a bare
 * QTreeWidget of the tree's measured size is built and shown. Warm-up rounds are run in full but
 * discarded, and the medians of the remaining rounds go to the report.
 */
#include "bench/launcher/MenuShowBench.h"

#include "bench/common/BenchReport.h"
#include "bench/common/MenuFixture.h"
#include "bench/launcher/EventLoopIdle.h"
#include "launcher/ui/TMainWindowModules.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TfrmMenuKovex.h"

#include <QApplication>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iomanip>
#include <iostream>
#include <stdexcept>

namespace kv::bench {
namespace {

using namespace kv::launcher;

constexpr std::int32_t SmallModule = 10001;   // shown first, as the window opens
constexpr std::int32_t LargeModule = 10002;   // the 2,000 entries
constexpr double MenuShowAimMs = 150;
// These rounds run exactly like measured ones, so `rounds` = 15 means 17 iterations.
constexpr int WarmUpRounds = 2;

// The window of one round, its first module shown and the loop idle: nothing of the large menu
// exists yet.
struct OpenWindow {
    std::unique_ptr<TfrmMenuKovex> window;
    TMainWindowModules* modules = nullptr;
};

OpenWindow OpenMainWindow(const std::shared_ptr<logon::ILogOn>& server)
{
    OpenWindow open;
    MenuWindowOptions options;
    options.adapterFactory = [server]() -> std::shared_ptr<IMenuPlatformAdapter> { return SignedOnMenuAdapter(server); };
    options.parameters = std::vector<std::string>{BenchInstallationId, "A", "ana", "1", "", ""};
    options.screenWidth = [] { return 1280; };
    const MainWindowModulesFactory make = MakeMainWindowModules();
    // The window keeps the factory, and `made` is shared so the factory can write the modules
    // pointer back out. If the window never called the factory, `modules` stays null and the check
    // below throws.
    auto made = std::make_shared<TMainWindowModules*>(nullptr);
    options.modulesFactory = [made, make](TfrmMenuKovex& window, IMenuPlatformAdapter& adapter) {
        auto modules = make(window, adapter);
        *made = static_cast<TMainWindowModules*>(modules.get());
        return modules;
    };
    open.window = std::make_unique<TfrmMenuKovex>(std::move(options));
    open.modules = *made;
    open.window->resize(1100, 700);
    open.window->show();
    // The window is checked only after it is painted and idle, so the first module has had time to
    // become current.
    WaitUntilPaintedAndIdle(open.window.get());
    if (!open.modules || open.modules->CurrentModule() != SmallModule)
        throw std::runtime_error("the window did not open on its first module");
    return open;
}

struct MenuTimes {
    double shown;     // ShowModule returned
    double painted;   // the tree painted and the loop idle
    QSize treeSize;
};

MenuTimes ShowLargeMenu(OpenWindow& open)
{
    MenuTimes times{};
    TMenuTreeView* tree = nullptr;
    // The shown time is nested inside the painted one. For example, painted 120 ms with shown 80
    // ms leaves 40 ms for painting and settling.
    times.painted = TimedMs([&] {
        times.shown = TimedMs([&] { open.modules->ShowModule(LargeModule); });
        tree = open.modules->TreeOf(LargeModule);
        if (!tree) throw std::runtime_error("no tree for the large module");
        WaitUntilPaintedAndIdle(tree->viewport());
    });
    // The tree must hold every row and be visible, otherwise the time would describe a partial
    // menu.
    if (tree->Count() != static_cast<std::size_t>(TwoThousandRows.Rows()) || !tree->isVisible())
        throw std::runtime_error("the large menu is not shown whole");
    // The tree's size is recorded so the baseline is laid out at the same size.
    times.treeSize = tree->size();
    return times;
}

// The same folders and items as plain tree items, no pictures, no records.
void FillPlainTree(QTreeWidget& tree, const MenuShape& shape)
{
    for (int f = 0; f < shape.folders; ++f) {
        auto* folder = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Gestión de ventas %1").arg(f)));
        for (int s = 0; s < shape.subfolders; ++s) {
            auto* sub = new QTreeWidgetItem(folder, QStringList(QStringLiteral("Comprobantes y facturación %1").arg(s)));
            for (int i = 0; i < shape.items; ++i)
                new QTreeWidgetItem(sub, QStringList(QStringLiteral("Factura electrónica número %1").arg(i)));
        }
    }
    // Selecting the first folder gives the baseline a current item, as the menu tree has after its
    // selection step.
    tree.setCurrentItem(tree.topLevelItem(0));
}

double ShowPlainTree(QSize size)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    host.resize(size);
    host.show();
    // The host is painted and idle before the clock starts, so only building and showing the tree
    // are timed.
    WaitUntilPaintedAndIdle(&host);
    return TimedMs([&] {
        // The tree is parented to `host` and is destroyed with it when the function returns.
        auto* tree = new QTreeWidget(&host);
        tree->setHeaderHidden(true);
        FillPlainTree(*tree, TwoThousandRows);
        layout->addWidget(tree);
        tree->show();
        WaitUntilPaintedAndIdle(tree->viewport());
    });
}

} // namespace

int RunMenuShowRounds(int argc, char** argv, int rounds)
{
    MenuInstallation installation;
    QApplication application(argc, argv);
    const auto server = MakeMenuServer({{SmallModule, "Ventas", MakeMenuRecordset({2, 2, 3})},
                                        {LargeModule, "Compras", MakeMenuRecordset(TwoThousandRows)}});
    std::vector<double> shown, painted, plain;
    for (int i = 0; i < WarmUpRounds + rounds; ++i) {
        OpenWindow open = OpenMainWindow(server);
        const MenuTimes times = ShowLargeMenu(open);
        // The window is destroyed before the baseline runs, so the baseline runs with no window of
        // its own alongside.
        open.window.reset();
        const double baseline = ShowPlainTree(times.treeSize);
        // Warm-up results are dropped only after the baseline has also run, so both kinds of
        // warm-up happen.
        if (i < WarmUpRounds) continue;
        shown.push_back(times.shown);
        painted.push_back(times.painted);
        plain.push_back(baseline);
    }
    std::cout << std::fixed << std::setprecision(1) << "module menu of " << TwoThousandRows.Rows()
              << " entries shown in \"Procesos\", " << rounds << " rounds (median ms; dispatcher "
              << DispatcherName() << ")\n";
    PrintAim(std::cout, "  ShowModule to the painted, idle tree", Median(painted), MenuShowAimMs);
    std::cout << "  of which ShowModule itself (load, tree, pictures, selection): " << Median(shown) << " ms\n"
              << "  baseline, a plain QTreeWidget of the same items built and shown: " << Median(plain) << " ms\n";
    // A ratio above 1 means the menu tree view takes longer than the plain tree of the same items.
    PrintRatio(std::cout, "  menu tree view / plain tree", Median(painted), Median(plain), 0);
    return 0;
}

} // namespace kv::bench
