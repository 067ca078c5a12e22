// The company dialog under a window manager (openbox, started by the test on a 1366x768 virtual
// display and stopped by its pid): its title bar shows the whole caption with the program's name,
// letter for letter as a title bar with room to spare shows it, the dialog is never wider than the
// screen, and a width the user gives it later is kept. Pictures of the screen go to KV_SHOT_DIR.

#include "OpenboxSession.h"

#include "launcher/ui/TfrmCompanySelect.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace kv::launcher::testing {
namespace {

constexpr int Limit = 30000;   // ms

QImage Screen(const char* picture)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        screen.save(QString::fromLocal8Bit(dir) + "/" + picture + ".png");
    }
    return screen;
}

// Where openbox writes `window`'s caption, on the screen: the widest part of its frame's title bar
// (above the window) that is narrower than the window and at least a letter high.
std::optional<QRect> CaptionPlace(const QWidget& window)
{
    const QString parent = ProgramOutput("xwininfo", {"-children", "-id", QString::number(window.winId())});
    const QRegularExpressionMatch frame = QRegularExpression(R"(Parent window id: (0x[0-9a-f]+))").match(parent);
    if (!frame.hasMatch()) return std::nullopt;
    // "0x20027a (has no name): ()  205x14+52+2  +571+179": size, place in the parent, place on the screen.
    static const QRegularExpression part(R"((\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+))");
    std::optional<QRect> widest;
    auto parts = part.globalMatch(ProgramOutput("xwininfo", {"-tree", "-id", frame.captured(1)}));
    while (parts.hasNext()) {
        const QRegularExpressionMatch m = parts.next();
        const QRect place(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        if (place.height() >= 8 && place.width() < window.width() && place.bottom() < window.geometry().top() &&
            (!widest || place.width() > widest->width()))
            widest = place;
    }
    return widest;
}

bool Differs(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 48;
}

// How wide the letters in `place` are: from the first to the last column that differs from the
// place's first column (the title bar's background changes from top to bottom only).
int LettersWidth(const QImage& screen, const QRect& place)
{
    int first = -1, last = -1;
    for (int x = place.left(); x <= place.right() && x < screen.width(); ++x)
        for (int y = place.top(); y <= place.bottom() && y < screen.height(); ++y)
            if (Differs(screen.pixel(x, y), screen.pixel(place.left(), y))) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// The width of the caption's letters in `window`'s title bar once openbox has drawn them (0 until then).
int CaptionWidth(const QWidget& window, const char* picture)
{
    QCoreApplication::processEvents();
    const std::optional<QRect> place = CaptionPlace(window);
    return place ? LettersWidth(Screen(picture), *place) : 0;
}

class CompanySelectManagedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { windowManager_ = std::make_unique<OpenboxSession>(); }
    static void TearDownTestSuite() { windowManager_.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(windowManager_->running()) << "openbox could not be started (scripts/setup installs it)";
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768)) << "run under a 1366x768 display";
        QGuiApplication::setApplicationDisplayName(QStringLiteral("TALVO"));   // as the launcher names itself
    }
    void TearDown() override { QGuiApplication::setApplicationDisplayName({}); }

private:
    static std::unique_ptr<OpenboxSession> windowManager_;
};
std::unique_ptr<OpenboxSession> CompanySelectManagedTest::windowManager_;

// A window with room to spare shows "Seleccione la empresa — TALVO" whole; the dialog's title bar
// shows the same letters, whether it stands alone (widened once it is framed) or over the launcher's
// window (whose frame is measured before the dialog's own is there, so it shows at its width), and
// when the title bar's font is larger than the dialog's own.
TEST_F(CompanySelectManagedTest, TheTitleBarShowsTheWholeCaption)
{
    QWidget roomy;
    roomy.setWindowTitle(QStringLiteral("Seleccione la empresa"));
    roomy.setGeometry(20, 40, 900, 100);
    roomy.show();
    int whole = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (whole = CaptionWidth(roomy, "company-select-roomy")) > 100; }, Limit));

    struct Case {
        const char* picture;
        bool owned;
        int fontPixels;   // the dialog's font; 0: the application's
    };
    for (const Case& c : {Case{"company-select-openbox", false, 0}, Case{"company-select-openbox-owned", true, 0},
                          Case{"company-select-openbox-small-font", false, 10}}) {
        const QFont font = QApplication::font();
        QFont smaller = font;
        if (c.fontPixels) smaller.setPixelSize(c.fontPixels);
        QApplication::setFont(smaller);
        {
            TfrmCompanySelect dialog(c.owned ? &roomy : nullptr);
            const int made = dialog.width();
            dialog.show();
            int shown = 0;
            EXPECT_TRUE(QTest::qWaitFor([&] { return (shown = CaptionWidth(dialog, c.picture)) >= whole; }, Limit))
                << c.picture << ": the caption's letters take " << shown << " pixels of " << whole
                << " (cut short); the dialog is " << dialog.width() << " wide";
            EXPECT_LE(dialog.frameGeometry().width(), QGuiApplication::primaryScreen()->availableGeometry().width());
            if (c.owned) {
                EXPECT_EQ(dialog.width(), made) << "over its owner the dialog is made wide enough: it never jumps";
            }
        }
        QApplication::setFont(font);
    }
}

// A caption longer than the screen is wide: the dialog takes the screen's width, frame included, and
// no more.
TEST_F(CompanySelectManagedTest, IsNeverWiderThanTheScreen)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Distribuidora Pacífico del Norte Grande S.A. ").repeated(8));
    TfrmCompanySelect dialog;
    dialog.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.frameGeometry().top() < dialog.geometry().top(); }, Limit))
        << "openbox never framed the dialog";
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(dialog.frameGeometry()); }, Limit))
        << "the dialog and its frame lie at " << dialog.frameGeometry().x() << ", " << dialog.frameGeometry().y() << ", "
        << dialog.frameGeometry().width() << " wide";
    EXPECT_GT(dialog.width(), screen.width() * 9 / 10);
    Screen("company-select-openbox-long-caption");
}

// Counts the exposures of a window.
class Exposures : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Expose;
        return false;
    }
};

// The dialog is fitted once, when it first shows: a narrower width the user gives it afterwards is
// kept when the dialog is uncovered again.
TEST_F(CompanySelectManagedTest, AWidthTheUserGivesItIsKept)
{
    TfrmCompanySelect dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, Limit));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.frameGeometry().top() < dialog.geometry().top(); }, Limit));
    QCoreApplication::processEvents();
    const int narrower = dialog.width() - 60;
    dialog.resize(narrower, dialog.height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.width() == narrower; }, Limit));

    Exposures exposures;
    dialog.windowHandle()->installEventFilter(&exposures);
    QWidget cover;
    cover.setGeometry(dialog.geometry());
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover, Limit));
    const int before = exposures.count;
    cover.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return exposures.count > before; }, Limit)) << "the dialog was never uncovered";
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.width(), narrower);
    dialog.windowHandle()->removeEventFilter(&exposures);
}

} // namespace
} // namespace kv::launcher::testing
