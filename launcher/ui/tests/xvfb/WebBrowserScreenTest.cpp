// The browser panel over the real web view on a virtual display: the start page loads, names its
// tab and shows its address; an address that cannot be reached shows the Spanish notice; with
// KV_SHOT_DIR set pictures of the panel are kept there.
//
// The program's own start-up of the engine prepares it (PrepareWebBrowserBR), nothing else: run as
// root, the engine would end the whole process unless that start-up switched its sandbox off.

#include "launcher/ui/TFrameBrowser.h"
#include "launcher/ui/TFrameBrowserContainer.h"
#include "launcher/ui/TWebBrowserBR.h"
#include "runtime/ini/IniFile.h"
#include "runtime/ini/tests/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace kv::launcher {
namespace {

// Every log line the run wrote under KOVEX_ROOT.
std::string LogText()
{
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::getenv("KOVEX_ROOT")))
        if (entry.is_regular_file() && entry.path().extension() == ".log") {
            std::ostringstream text;
            text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
            all += text.str();
        }
    return all;
}

// A loopback port that was free a moment ago: a connection to it is refused.
int ClosedPort()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(listener);
    return ntohs(address.sin_port);
}

QString RunScript(QWebEngineView* view, const QString& script)
{
    QString answer;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) { answer = v.toString(); done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)) << script.toStdString();
    return answer;
}

void KeepPicture(QWidget& panel, const char* name)
{
    if (const char* shots = std::getenv("KV_SHOT_DIR")) {
        QTest::qWait(500);
        QDir().mkpath(QString::fromUtf8(shots));
        const QPixmap picture = panel.screen()->grabWindow(panel.winId());
        EXPECT_TRUE(picture.save(QString::fromUtf8(shots) + QStringLiteral("/") + QString::fromLatin1(name)));
    }
}

TEST(WebBrowserScreen, RootRunsTheEngineWithoutItsSandboxAndSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: the engine keeps its sandbox";
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
    EXPECT_NE(LogText().find(SandboxOffLogText), std::string::npos) << LogText();
}

TEST(WebBrowserScreen, StartPageLoadsInTheRealView)
{
    testfs::TempFolder folder;
    TFrameBrowserContainer panel({folder / "menu_ana.ini", MakeWebBrowserBR(), {}, {}});
    panel.resize(640, 420);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(panel.PageCount(), 1);
    const bool loaded = QTest::qWaitFor([&] { return panel.pcBrowsers->tabText(0) == "Inicio"; }, 60000);
    ASSERT_TRUE(loaded) << "tab text: " << panel.pcBrowsers->tabText(0).toStdString();
    EXPECT_EQ(panel.Page(0)->GetURL(), "kovex:inicio");
    EXPECT_EQ(IniFile(folder / "menu_ana.ini").readString("BrowsersConfig", "Initialized", ""), "1");

    // The page's own script sees the document: the engine really rendered it.
    auto* view = panel.Page(0)->findChild<QWebEngineView*>("wbBrowser");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(RunScript(view, "document.getElementById('titulo').textContent"), "Navegador");

    // A window shortcut gives way while the page has the keyboard; elsewhere in the window it works.
    int find = 0;
    auto* findAction = new QAction(&panel);
    findAction->setShortcut(QKeySequence(Qt::Key_F3));
    QObject::connect(findAction, &QAction::triggered, [&] { ++find; });
    panel.addAction(findAction);
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusProxy() && view->focusProxy()->hasFocus(); }, 30000));
    QTest::keyClick(view->focusProxy(), Qt::Key_F3);
    EXPECT_EQ(find, 0);
    panel.Page(0)->IEAddress1->setFocus();
    QTest::keyClick(panel.Page(0)->IEAddress1, Qt::Key_F3);
    EXPECT_EQ(find, 1);

    KeepPicture(panel, "browser-start-page.png");
}

// A loopback port nothing listens on: the page says so in Spanish and keeps the address it tried,
// which is what the panel saves (never an error page of the engine's).
TEST(WebBrowserScreen, AnUnreachableAddressShowsTheSpanishNoticeAndKeepsItsAddress)
{
    testfs::TempFolder folder;
    IniFile(folder / "menu_ana.ini").writeBool("BrowsersConfig", "Initialized", true);
    TFrameBrowserContainer panel({folder / "menu_ana.ini", MakeWebBrowserBR(), {}, {}});
    panel.resize(640, 420);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QString address = QStringLiteral("http://127.0.0.1:%1/informe").arg(ClosedPort());
    panel.Page(0)->SetURL(address);
    const bool shown = QTest::qWaitFor([&] { return panel.pcBrowsers->tabText(0) == "No se pudo abrir la página"; }, 60000);
    ASSERT_TRUE(shown) << "tab text: " << panel.pcBrowsers->tabText(0).toStdString();
    auto* view = panel.Page(0)->findChild<QWebEngineView*>("wbBrowser");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(RunScript(view, "document.getElementById('aviso').textContent"), "No se pudo abrir la página");
    EXPECT_TRUE(RunScript(view, "document.body.innerText").contains(address));
    EXPECT_EQ(panel.Page(0)->GetURL(), address);
    panel.SavePages();
    EXPECT_EQ(IniFile(folder / "menu_ana.ini").readString("BrowsersConfig", "URL_0", ""), address.toStdString());
    KeepPicture(panel, "browser-unreachable.png");
}

} // namespace
} // namespace kv::launcher

// The engine's own code frees some objects through a base of another size, which the address
// checker would stop on; that is inside the engine's library, not ours. No leak check here either:
// the engine's start leaves blocks in libraries unloaded by the time the check runs (unknown
// modules no suppression can name); the offscreen tests check our browser frames for leaks.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:detect_leaks=0";
}

int main(int argc, char** argv)
{
    // The log goes to a folder of this run's own.
    kv::testfs::TempFolder root;
    ::setenv("KOVEX_ROOT", root.path().c_str(), 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);   // the virtual display has no GPU
    kv::launcher::PrepareWebBrowserBR(KV_START_PAGE);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
