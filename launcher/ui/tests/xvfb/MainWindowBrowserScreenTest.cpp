// The browser panel inside the main window, over the real web view, on a virtual display: an address
// typed into "Dirección:" and Enter, as a user's keys reach the window, asks the page of a loopback
// server at once; the page shows in the panel (its colour in a picture of the screen) and names its
// tab. With KV_SHOT_DIR set the picture is kept there.

#include "../MainWindowTestSupport.h"
#include "launcher/ui/TFrameBrowser.h"
#include "launcher/ui/TFrameBrowserContainer.h"
#include "launcher/ui/TWebBrowserBR.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::launcher::testing {
namespace {

// A loopback HTTP server that records the request line of each request and answers every one with
// a small green page titled "Prueba".
class RecordingHttpServer {
public:
    RecordingHttpServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no loopback port");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RecordingHttpServer()
    {
        ::shutdown(listener_, SHUT_RDWR);   // wakes the accept
        thread_.join();
        ::close(listener_);
    }

    int Port() const { return port_; }
    std::vector<std::string> Requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Serve()
    {
        try {
            for (;;) {
                const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (peer < 0) return;
                Answer(peer);
                ::close(peer);
            }
        } catch (...) {
            // A test thread never lets an exception out; a missing request fails the test.
        }
    }

    void Answer(int peer)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request.substr(0, request.find("\r\n")));
        }
        const std::string page = "<!DOCTYPE html><html><head><title>Prueba</title></head>"
                                 "<body style=\"background:#00c000;margin:0;height:100vh\"></body></html>";
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                   std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
        ::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// A key as the window system hands it over: to the window, which gives it to its focus widget
// through the shortcut map, as the user's keyboard does.
void Type(QWindow* window, const std::string& text)
{
    for (const char c : text) QTest::keyClick(window, c);
}

TEST_F(MainWindowTest, EnterInTheAddressBoxOpensThePageInTheWindowsBrowser)
{
    RecordingHttpServer server;
    adjustOptions = [](MenuWindowOptions& options) { options.browserViewFactory = MakeWebBrowserBR(); };
    auto window = MakeWindow();
    window->show();
    window->Dock("dpNavegador")->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_NE(window->Browsers(), nullptr);
    TFrameBrowser* page = window->Browsers()->ActivePage();
    ASSERT_NE(page, nullptr);

    // The start page first, wholly loaded: its last news would write its address over the typing.
    auto* tabs = window->Browsers()->pcBrowsers;
    auto* view = page->findChild<QWebEngineView*>("wbBrowser");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tabs->tabText(tabs->currentIndex()) == "Inicio" && !view->page()->isLoading(); }, 60000))
        << "the start page did not load";

    // The user clicks into the box and selects what it holds: the focus goes where the click puts it.
    QLineEdit* box = page->IEAddress1->lineEdit();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, box->mapTo(window.get(), box->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->IEAddress1->hasFocus() || box->hasFocus(); }, 10000));
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/pagina";
    Type(window->windowHandle(), address);
    ASSERT_EQ(page->GetURL().toStdString(), address);
    EXPECT_TRUE(server.Requests().empty()) << "typing alone asks for nothing";
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);

    const bool asked = QTest::qWaitFor([&] { return !server.Requests().empty(); }, 30000);
    ASSERT_TRUE(asked) << "Enter sent no request";
    EXPECT_EQ(server.Requests().front(), "GET /pagina HTTP/1.1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabText(tabs->currentIndex()) == "Prueba"; }, 30000))
        << "tab: " << tabs->tabText(tabs->currentIndex()).toStdString();

    // The page is drawn in the panel: the middle of the view is the page's green.
    const QPoint middle = view->mapTo(window.get(), view->rect().center());
    const auto green = [&] {
        const QImage picture = window->screen()->grabWindow(window->winId()).toImage();
        const QColor colour = picture.pixelColor(middle * picture.devicePixelRatio());
        return colour.green() > 150 && colour.red() < 60 && colour.blue() < 60;
    };
    EXPECT_TRUE(QTest::qWaitFor(green, 30000)) << "the page's colour is not on the screen";
    if (const char* shots = std::getenv("KV_SHOT_DIR")) {
        QDir().mkpath(QString::fromUtf8(shots));
        window->screen()->grabWindow(window->winId()).save(QString::fromUtf8(shots) + "/main-window-browser-enter.png");
    }
    adapter->signOnEnded = true;   // no closing question
}

} // namespace
} // namespace kv::launcher::testing
