// One browser page: the address box and "Ir", Enter and Ctrl+Enter, the list of typed addresses, and
// the refresh from the view that must not open the address a second time.

#include "FakeBrowserView.h"

#include "launcher/ui/TFrameBrowser.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/Registry.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

using testing::FakeBrowserView;

// Each test points KOVEX_ROOT at a fresh temporary folder, so the typed-address store starts
// empty. views collects every fake view the factory makes.
class BrowserFrame : public ::testing::Test {
protected:
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    std::vector<FakeBrowserView*> views;

    std::unique_ptr<TFrameBrowser> Make()
    {
        auto frame = std::make_unique<TFrameBrowser>(testing::FakeViews(views));
        frame->resize(500, 300);
        frame->show();
        return frame;
    }
    // One frame makes one view, so the last view made belongs to the frame just built.
    FakeBrowserView& View() { return *views.back(); }
};

TEST_F(BrowserFrame, StripHoldsTheLabelTheBoxAndIr)
{
    const auto frame = Make();
    const auto labels = frame->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Dirección:"; }));
    EXPECT_EQ(frame->SpeedButton1->text(), "Ir");
    EXPECT_EQ(frame->IEAddress1->maxVisibleItems(), 8);
    // The strip holding the address box is 26 pixels tall.
    EXPECT_EQ(frame->IEAddress1->parentWidget()->height(), 26);
    // Making the frame opens nothing.
    EXPECT_TRUE(View().opened.empty());
}

TEST_F(BrowserFrame, EnterOpensTheTextAndCtrlEnterCompletesItFirst)
{
    struct Case { Qt::Key key; Qt::KeyboardModifiers modifiers; const char* typed; const char* opened; };
    const std::vector<Case> cases{
        {Qt::Key_Return, Qt::NoModifier, "http://intranet/", "http://intranet/"},
        {Qt::Key_Enter, Qt::KeypadModifier, "http://intranet/b", "http://intranet/b"},
        {Qt::Key_Return, Qt::ControlModifier, "empresa", "http://www.empresa.com"},
    };
    for (const auto& c : cases) {
        // A fresh frame for each case gives its view an empty opened list.
        const auto frame = Make();
        frame->IEAddress1->setEditText(QString::fromUtf8(c.typed));
        QTest::keyClick(frame->IEAddress1->lineEdit(), c.key, c.modifiers);
        ASSERT_EQ(View().opened.size(), 1u) << c.typed;
        EXPECT_EQ(View().opened[0].toString().toStdString(), c.opened);
        // GetURL reads the address the view reports after opening, not just the typed text.
        EXPECT_EQ(frame->GetURL().toStdString(), c.opened);   // the view's address came back
    }
}

TEST_F(BrowserFrame, IrOpensTheBoxAndSetUrlIgnoresAnEmptyAddress)
{
    const auto frame = Make();
    // An empty address opens nothing.
    frame->SetURL({});
    EXPECT_TRUE(View().opened.empty());
    frame->IEAddress1->setEditText("http://a.example/x.htm");
    QTest::mouseClick(frame->SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(View().opened.size(), 1u);
    frame->SetURL("http://b.example/y.htm");
    ASSERT_EQ(View().opened.size(), 2u);   // opened once: the refresh wrote the box without opening
    EXPECT_EQ(View().opened[1], QUrl("http://b.example/y.htm"));
}

TEST_F(BrowserFrame, TypedAddressesFillTheListAndAPickOpensIt)
{
    {
        // The typed addresses must be written before Make, because the frame reads the list when
        // it is built.
        auto key = RegistryKey::open(Hive::CurrentUser, "\\Software\\Microsoft\\Internet Explorer\\TypedURLs",
                                     RegistryKey::Mode::Create);
        key->writeString("Url1", "http://uno.example/");
        key->writeString("Url2", "http://dos.example/");
    }
    const auto frame = Make();
    ASSERT_EQ(frame->IEAddress1->count(), 2);
    EXPECT_EQ(frame->IEAddress1->itemText(1), "http://dos.example/");
    EXPECT_EQ(frame->GetURL(), "");   // the box's text is cleared
    frame->IEAddress1->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the user's pick is emitted by hand.
    emit frame->IEAddress1->activated(1);
    ASSERT_EQ(View().opened.size(), 1u);
    EXPECT_EQ(View().opened[0], QUrl("http://dos.example/"));
}

// The refresh names the tab after the document and writes the trace texts in their order.
TEST_F(BrowserFrame, RefreshGivesTheTitleAndTheTraceTexts)
{
    // The list is static because qInstallMessageHandler takes a plain function pointer, and only a
    // lambda without captures converts to one.
    static std::vector<std::string> traces;
    traces.clear();
    // Turning on debug output for the browser category is what makes the refresh write its trace
    // texts.
    QLoggingCategory::setFilterRules(QStringLiteral("kv.launcher.browser.debug=true"));
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        // Messages from any other category are dropped.
        if (context.category && std::string(context.category) == BrowserTraceCategory())
            traces.push_back(text.toStdString());
    });
    const auto frame = Make();
    QString title;
    QObject::connect(frame.get(), &TFrameBrowser::TitleChanged, [&](const QString& t) { title = t; });
    frame->SetURL("http://a.example/informe.htm");
    // The previous handler and the default rules come back right after the refresh, before the
    // checks, so later tests log as before.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules({});
    // The title is the document's last path segment, "informe.htm".
    EXPECT_EQ(title, "informe.htm");
    EXPECT_EQ(traces, (std::vector<std::string>{"TFrameBrowser.RefreshIEAddress", "FIsRefreshingAddress := True",
                                                "FIsRefreshingAddress := False;", "TFrameBrowser.RefreshIEAddress end"}));
}

} // namespace
} // namespace kv::launcher
