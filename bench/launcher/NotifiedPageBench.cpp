// A notified address from its send to its open page, through the whole main window: a sender
// thread with its own connection does what another program does (stores the address in the user's
// hive under the notification's number and sends "FILE_NOTIFIER_MSG" on the user's message bus);
// the window takes the message from its bus, shows "Navegador" and opens the address in a new page
// of the real web view; the clock stops when that page has loaded. The window is signed on at
// bench/common's scripted log-on server with one small module. Baselines, in a window of the
// panel's size: the same page in a fresh web view of its own, given to a view made ahead (empty or
// on a blank page) and navigated to in a view that has loaded a page. Three warm-up runs (the first
// makes the panel, its start page and the engine's processes), then N; median and p90.
// Aim: under 50 ms. Run as root, the engine's sandbox is turned off (it refuses root).
//
//     xvfb-run -a -s "-screen 0 1280x1024x24" bench_notified_page [--runs N (30)]

#include "bench/common/BenchReport.h"
#include "bench/common/MenuFixture.h"
#include "bench/launcher/EventLoopIdle.h"
#include "launcher/core/MessageBus.h"
#include "launcher/ui/TFrameBrowserContainer.h"
#include "launcher/ui/TMainWindowModules.h"
#include "launcher/ui/TWebBrowserBR.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "runtime/registry/Registry.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <stdlib.h>
#include <unistd.h>

namespace kv::bench {
namespace {

using namespace kv::launcher;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t Module = 10001;
constexpr double NotifiedPageAimMs = 50;
constexpr int WarmUpRuns = 3;
constexpr auto RunLimit = std::chrono::seconds(20);
constexpr auto SpareViewPause = std::chrono::milliseconds(2000);

double Percentile(std::vector<double> values, double share)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Watches every web view the window makes: when the one showing the awaited address has loaded it,
// notes the time and ends the waiting loop.
class PageProbe {
public:
    void Watch(QWebEngineView* view)
    {
        QObject::connect(view, &QWebEngineView::loadFinished, view, [this, view](bool ok) {
            if (!awaited_ || view->url() != *awaited_) return;
            ok_ = ok;
            loaded_ = Clock::now();
            if (loop_) loop_->quit();
        });
        made_ = Clock::now();
    }

    // Runs `send` and a loop until the page of `address` has loaded; false when the limit passes.
    template <class Send>
    bool Await(const QUrl& address, Send&& send)
    {
        awaited_ = address;
        loaded_.reset();
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(RunLimit, &loop, &QEventLoop::quit);
        send();
        if (!loaded_) loop.exec();
        loop_ = nullptr;
        awaited_.reset();
        return loaded_.has_value() && ok_;
    }

    Clock::time_point Made() const { return made_; }
    Clock::time_point Loaded() const { return *loaded_; }

private:
    std::optional<QUrl> awaited_;
    std::optional<Clock::time_point> loaded_;
    Clock::time_point made_{};
    bool ok_ = false;
    QEventLoop* loop_ = nullptr;
};

// Notes when the panel is shown: the first thing the window's handler does with a message.
class ShowProbe : public QObject {
public:
    Clock::time_point Shown() const { return shown_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) shown_ = Clock::now();
        return false;
    }

private:
    Clock::time_point shown_{};
};

std::unique_ptr<TfrmMenuKovex> OpenMainWindow(const std::shared_ptr<logon::ILogOn>& server,
                                              const std::filesystem::path& busSocket, PageProbe& probe)
{
    MenuWindowOptions options;
    options.adapterFactory = [server]() -> std::shared_ptr<IMenuPlatformAdapter> { return SignedOnMenuAdapter(server); };
    options.parameters = std::vector<std::string>{BenchInstallationId, "A", "ana", "1", "", ""};
    options.screenWidth = [] { return 1280; };
    options.modulesFactory = MakeMainWindowModules();
    options.messageBusSocket = [busSocket](const std::string&) { return busSocket; };
    options.browserViewFactory = [make = MakeWebBrowserBR(), &probe](QWidget* parent) {
        auto view = make(parent);
        if (auto* web = qobject_cast<QWebEngineView*>(view->widget())) probe.Watch(web);
        return view;
    };
    auto window = std::make_unique<TfrmMenuKovex>(std::move(options));
    window->resize(1100, 760);
    window->show();
    WaitUntilPaintedAndIdle(window.get());
    if (!window->Bus() || !window->Bus()->Listening())
        throw std::runtime_error("the window does not listen on its message bus");
    return window;
}

// What another program does: the address under a fresh number in the user's hive, then the message.
struct Notification {
    Clock::time_point sent;      // the sender starts
    Clock::time_point written;   // the address is in the hive; the message goes next
};

void Notify(const std::filesystem::path& busSocket, std::int64_t number, const QUrl& address, Notification& times)
{
    std::thread sender([&] {
        times.sent = Clock::now();
        auto key = RegistryKey::open(Hive::CurrentUser, "\\Software\\Kovex\\FileNotifier", RegistryKey::Mode::Create);
        if (key) key->writeString(std::to_string(number), address.toString().toStdString());
        times.written = Clock::now();
        if (!MessageBus::Send(busSocket, {"FILE_NOTIFIER_MSG", number, 0}))
            std::cerr << "nobody listens on the bus\n";
    });
    sender.join();
}

QUrl PageAddress(const std::filesystem::path& page, int run)
{
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(page.string()));
    url.setQuery(QStringLiteral("aviso=%1").arg(run));
    return url;
}

// The baseline: a fresh web view in a window of the panel's size loads the same page.
double LoadInFreshView(const QUrl& address, QSize size, PageProbe& probe)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    host.resize(size);
    host.show();
    WaitUntilPaintedAndIdle(&host);
    const auto started = Clock::now();
    bool loaded = probe.Await(address, [&] {
        auto view = MakeWebBrowserBR()(&host);
        probe.Watch(static_cast<QWebEngineView*>(view->widget()));
        layout->addWidget(view->widget());
        view->navigate(address);
        view.release();   // the host owns the widget
    });
    if (!loaded) throw std::runtime_error("a fresh view did not load the page");
    return Ms(started, probe.Loaded());
}

// A view made ahead (shown; nothing loaded yet, or a blank page so that its renderer runs) that is
// then given the address: what a page kept spare for the next notification would take.
double LoadInSpareView(const QUrl& address, QSize size, PageProbe& probe, bool blankFirst)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto view = MakeWebBrowserBR()(&host);
    probe.Watch(static_cast<QWebEngineView*>(view->widget()));
    layout->addWidget(view->widget());
    host.resize(size);
    host.show();
    WaitUntilPaintedAndIdle(&host);
    if (blankFirst && !probe.Await(QUrl(QStringLiteral("about:blank")), [&] { view->navigate(QUrl(QStringLiteral("about:blank"))); }))
        throw std::runtime_error("a spare view did not load a blank page");
    QEventLoop settle;   // whatever the engine does for a new view in the background is done
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    const auto started = Clock::now();
    if (!probe.Await(address, [&] { view->navigate(address); }))
        throw std::runtime_error("a spare view did not load the page");
    const double ms = Ms(started, probe.Loaded());
    view.release();   // the host owns the widget
    return ms;
}

// A view that has loaded a page already (its renderer running) navigates to the address: what is
// left of the fresh view's time once no page and process have to be made.
class LoadedView {
public:
    LoadedView(QSize size, PageProbe& probe) : probe_(probe)
    {
        auto* layout = new QVBoxLayout(&host_);
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = MakeWebBrowserBR()(&host_);
        probe_.Watch(static_cast<QWebEngineView*>(view_->widget()));
        layout->addWidget(view_->widget());
        host_.resize(size);
        host_.show();
        WaitUntilPaintedAndIdle(&host_);
    }

    double Load(const QUrl& address)
    {
        const auto started = Clock::now();
        if (!probe_.Await(address, [&] { view_->navigate(address); }))
            throw std::runtime_error("a loaded view did not load the page");
        return Ms(started, probe_.Loaded());
    }

private:
    PageProbe& probe_;
    QWidget host_;
    std::unique_ptr<IBrowserView> view_;   // its widget is the host's child: goes first
};

// Each case's times in ms, warm-up runs left out.
struct Series {
    std::string what;
    std::vector<double> ms;
};

void PrintSeries(const Series& series)
{
    std::cout << "  " << series.what << ": median " << Median(series.ms) << " ms, p90 " << Percentile(series.ms, 0.9)
              << " ms\n";
}

struct NotifiedRuns {
    Series total{"send to the page loaded", {}};
    Series written{"send to the address written in the hive", {}};
    Series shown{"send to \"Navegador\" shown (the message taken, the address read)", {}};
    Series made{"send to the new page's view made (the panel shown, the page built)", {}};
    QSize panel;
};

// The road itself, `runs` times after the warm-up: each run hides the panel, notifies a fresh
// address and closes the page it opened once loaded.
NotifiedRuns MeasureNotifiedRuns(const std::filesystem::path& root, const std::filesystem::path& page, int runs)
{
    const std::filesystem::path busSocket = root / "bus";
    const auto server = MakeMenuServer({{Module, "Ventas", MakeMenuRecordset({2, 2, 3})}});
    PageProbe probe;
    auto window = OpenMainWindow(server, busSocket, probe);
    QDockWidget* navegador = window->Dock(QStringLiteral("dpNavegador"));
    ShowProbe shown;
    navegador->installEventFilter(&shown);
    NotifiedRuns times;
    for (int i = 0; i < WarmUpRuns + runs; ++i) {
        navegador->hide();   // the message shows the panel again
        WaitUntilPaintedAndIdle(nullptr);
        const QUrl address = PageAddress(page, i);
        Notification sent;
        if (!probe.Await(address, [&] { Notify(busSocket, 1000 + i, address, sent); }))
            throw std::runtime_error("the notified page did not load");
        TFrameBrowserContainer* browsers = window->Browsers();
        if (!browsers || !browsers->ActivePage() || navegador->isHidden())
            throw std::runtime_error("the notified page is not shown");
        times.panel = browsers->size();
        if (i >= WarmUpRuns) {
            times.total.ms.push_back(Ms(sent.sent, probe.Loaded()));
            times.written.ms.push_back(Ms(sent.sent, sent.written));
            times.shown.ms.push_back(Ms(sent.sent, shown.Shown()));
            times.made.ms.push_back(Ms(sent.sent, probe.Made()));
        }
        browsers->ClosePage();
        WaitUntilPaintedAndIdle(nullptr);
        // Notifications come seconds apart: the panel prepares its next view meanwhile.
        QEventLoop pause;
        QTimer::singleShot(SpareViewPause, &pause, &QEventLoop::quit);
        pause.exec();
    }
    navegador->removeEventFilter(&shown);
    return times;
}

// The same page without the window: a fresh view, a view made ahead (empty or blank) and a view
// that has loaded a page, each in a window of the panel's size.
std::vector<Series> MeasureBaselines(const std::filesystem::path& page, QSize panel, int runs)
{
    PageProbe probe;
    std::vector<Series> series{{"baseline, the page in a fresh web view of its own", {}},
                               {"the page given to a view made ahead (shown, nothing loaded)", {}},
                               {"the page given to a view made ahead that shows a blank page", {}},
                               {"the page navigated to in a view that has loaded one already", {}}};
    LoadedView loaded(panel, probe);
    for (int i = 0; i < WarmUpRuns + runs; ++i) {
        const double times[] = {LoadInFreshView(PageAddress(page, 10000 + i), panel, probe),
                                LoadInSpareView(PageAddress(page, 20000 + i), panel, probe, false),
                                LoadInSpareView(PageAddress(page, 30000 + i), panel, probe, true),
                                loaded.Load(PageAddress(page, 40000 + i))};
        if (i < WarmUpRuns) continue;
        for (std::size_t n = 0; n < series.size(); ++n) series[n].ms.push_back(times[n]);
    }
    return series;
}

int RunNotifiedPage(int argc, char** argv, int runs)
{
    MenuInstallation installation;
    PrepareWebBrowserBR();
    QApplication application(argc, argv);
    const std::filesystem::path page = installation.Root() / "aviso.htm";
    std::ofstream(page) << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Aviso</title></head>"
                           "<body><h1>Informe listo</h1><p>El informe de ventas de marzo está disponible.</p></body></html>\n";
    const NotifiedRuns notified = MeasureNotifiedRuns(installation.Root(), page, runs);
    const std::vector<Series> baselines = MeasureBaselines(page, notified.panel, runs);

    std::cout << std::fixed << std::setprecision(1) << "a notified address from send to its loaded page in \"Navegador\", "
              << runs << " runs (ms; a local file:// page, the real web view)\n";
    PrintAim(std::cout, "  send to the page loaded, median", Median(notified.total.ms), NotifiedPageAimMs);
    for (const Series* series : {&notified.total, &notified.written, &notified.shown, &notified.made})
        PrintSeries(*series);
    for (const Series& series : baselines)
        PrintSeries(series);
    PrintRatio(std::cout, "  notified page / fresh view", Median(notified.total.ms), Median(baselines.front().ms), 0);
    return 0;
}

} // namespace
} // namespace kv::bench

int main(int argc, char** argv)
{
    // The engine's sandbox stays on; only a run as root turns it off, since the engine refuses to
    // start one for root. The virtual display has no GPU.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    int runs = 30;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    try {
        return kv::bench::RunNotifiedPage(argc, argv, runs);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
