// The browser panel over the real web view on a virtual display: the start page loads, names its
// tab and shows its address; with KV_SHOT_DIR set a picture of the panel is kept there.
//
// The engine's sandbox stays on; only a test run as root turns it off, since the engine refuses to
// start a sandbox for root.

#include "launcher/ui/TFrameBrowser.h"
#include "launcher/ui/TFrameBrowserContainer.h"
#include "launcher/ui/TWebBrowserBR.h"
#include "runtime/ini/IniFile.h"
#include "runtime/ini/tests/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <unistd.h>

namespace kv::launcher {
namespace {

TEST(WebBrowserScreen, StartPageLoadsInTheRealView)
{
    testfs::TempFolder folder;
    TFrameBrowserContainer panel({folder / "menu_ana.ini", MakeWebBrowserBR(), KV_START_PAGE, {}});
    panel.resize(640, 420);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(panel.PageCount(), 1);
    const bool loaded = QTest::qWaitFor([&] { return panel.pcBrowsers->tabText(0) == "Inicio"; }, 60000);
    ASSERT_TRUE(loaded) << "tab text: " << panel.pcBrowsers->tabText(0).toStdString();
    EXPECT_EQ(panel.Page(0)->GetURL(), QUrl::fromLocalFile(KV_START_PAGE).toString());
    EXPECT_EQ(IniFile(folder / "menu_ana.ini").readString("BrowsersConfig", "Initialized", ""), "1");

    // The page's own script sees the document: the engine really rendered it.
    auto* view = panel.Page(0)->findChild<QWebEngineView*>("wbBrowser");
    ASSERT_NE(view, nullptr);
    QString heading;
    view->page()->runJavaScript("document.getElementById('titulo').textContent",
                                [&](const QVariant& v) { heading = v.toString(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !heading.isEmpty(); }, 20000));
    EXPECT_EQ(heading, "Navegador");

    // A window shortcut gives way while the page has the keyboard; elsewhere in the window it works.
    int find = 0;
    auto* findAction = new QAction(&panel);
    findAction->setShortcut(QKeySequence(Qt::Key_F3));
    QObject::connect(findAction, &QAction::triggered, [&] { ++find; });
    panel.addAction(findAction);
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusProxy() && view->focusProxy()->hasFocus(); }, 5000));
    QTest::keyClick(view->focusProxy(), Qt::Key_F3);
    EXPECT_EQ(find, 0);
    panel.Page(0)->IEAddress1->setFocus();
    QTest::keyClick(panel.Page(0)->IEAddress1, Qt::Key_F3);
    EXPECT_EQ(find, 1);

    if (const char* shots = std::getenv("KV_SHOT_DIR")) {
        QTest::qWait(500);
        QDir().mkpath(QString::fromUtf8(shots));
        const QPixmap picture = panel.screen()->grabWindow(panel.winId());
        EXPECT_TRUE(picture.save(QString::fromUtf8(shots) + QStringLiteral("/browser-start-page.png")));
    }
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
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);   // the virtual display has no GPU
    kv::launcher::PrepareWebBrowserBR();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
