// The viewer on a real display, filled by the dashboard service stand-in (kvtablerod) with the demo
// installation's indicators through the real fetch thread: the built-in page as a user sees it.

#include "dashboard/viewer/TVisorIndicadores.h"

#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/db/HexText.h"
#include "uikit/tests/xvfb/Shots.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace kv::dashboard::testing {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

int countPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
    return count;
}

// The lines a laid-out block of the page is broken into.
QStringList linesOf(const QTextBlock& block)
{
    QStringList lines;
    const QTextLayout* layout = block.layout();
    for (int i = 0; layout && i < layout->lineCount(); ++i)
        lines << block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
    return lines;
}

// The demo's indicators of "Distribuidora Pacífico S.A." on the built-in page, in a dock of the
// size given.
class VisorShot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KOVEX_SIBLING_KEY", tablero::testing::TestKeys().publicKey.c_str(), 1);
        fs::create_directories(programFolder_);
        for (const char* name : {"Buscando_Indicadores.gif", "tablero_x.gif"})
            fs::copy_file(fs::path(KV_VIEWER_PICTURES) / name, programFolder_ / name);
    }

    TVisorIndicadores& Open(QSize size)
    {
        dock_.resize(size);
        viewer_.emplace(&dock_, service_.url(), "DEMO01/001", "ana", TextToHex("demo"), programFolder_,
                        "Distribuidora Pacífico S.A.", VisorPaths{folder_.path() / "DefConIM.ini", folder_.path() / "VISORMENU"});
        dock_.show();
        return *viewer_;
    }

    // Waits (bounded) until the fetched values are on the page.
    bool WaitForValues()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!HasValues() && std::chrono::steady_clock::now() < deadline) {
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return HasValues();
    }

    bool HasValues() const { return viewer_->currentPage().find("Ventas del d") != std::string::npos; }

    tablero::testing::TableroProcess service_{fileText(KV_DEMO_TABLEROS)};
    const tablero::testing::TempFolder folder_;
    const fs::path programFolder_ = folder_.path() / "programa";
    QWidget dock_;
    std::optional<TVisorIndicadores> viewer_;
};

TEST_F(VisorShot, TheBuiltInPageFilledByTheDashboardService)
{
    TVisorIndicadores& viewer = Open({320, 560});
    const QImage fetching = uikit::test::shoot(dock_);
    uikit::test::keepShot(fetching, "visor-buscando");

    ASSERT_TRUE(WaitForValues()) << viewer.currentPage();
    EXPECT_NE(viewer.currentPage().find("Margen bruto"), std::string::npos);
    EXPECT_NE(viewer.currentPage().find("--Fallo--"), std::string::npos);              // the failed indicator
    EXPECT_EQ(viewer.currentPage().find("Comercial Andes"), std::string::npos);        // another company's
    EXPECT_TRUE(viewer.statusPanel()->isHidden());

    const QImage page = uikit::test::shoot(dock_);
    uikit::test::keepShot(page, "visor-indicadores");
    EXPECT_GT(countPixels(page, qRgb(0xC0, 0xC0, 0xC0)), 500);   // the panel bands
    EXPECT_GT(countPixels(page, qRgb(0x00, 0x00, 0xCC)), 50);    // the values
}

// However narrow the panel, a line of the page breaks only after a blank (never inside a word), and
// a figure or a date is never split: the line that holds one holds it whole. The widths are the
// panel's at the first-run layout and below, down to one narrower than a figure, where the panel
// scrolls sideways to show it.
TEST_F(VisorShot, NumbersAndWordsAreNeverSplitAcrossLines)
{
    TVisorIndicadores& viewer = Open({206, 560});
    ASSERT_TRUE(WaitForValues()) << viewer.currentPage();
    for (const int width : {206, 180, 150, 110}) {
        dock_.resize(width, 560);
        QApplication::processEvents();
        uikit::test::keepShot(uikit::test::shoot(dock_), ("visor-ancho-" + std::to_string(width)).c_str());
        QTextBrowser* browser = viewer.browser();
        int figures = 0;
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
            const QStringList lines = linesOf(block);
            const bool figure = block.text().contains(QRegularExpression(QStringLiteral("[0-9]")));
            figures += figure;
            if (figure) {
                EXPECT_EQ(lines.size(), 1) << "width " << width << ": " << lines.join(" / ").toStdString();
            }
            for (int i = 1; i < lines.size(); ++i)
                EXPECT_TRUE(lines[i - 1].endsWith(QLatin1Char(' ')))
                    << "width " << width << ": a word cut in \"" << lines.join(" / ").toStdString() << '"';
        }
        EXPECT_GE(figures, 6) << "width " << width;   // the values and their dates are on the page
        const int pageWidth = int(browser->document()->size().width());
        EXPECT_GE(browser->horizontalScrollBar()->maximum(), pageWidth - browser->viewport()->width())
            << "width " << width << ": the page's right side cannot be scrolled to";
    }
}

// At the first-run layout the panel is 206 pixels wide, and at 1025x576 under 300 high: the built-in
// page fits that width whole, with the vertical scroll bar beside it, in the narrower faces it names.
TEST_F(VisorShot, TheFirstRunPanelNeedsNoSidewaysScrolling)
{
    QFont narrow(QStringLiteral("Arial"));
    narrow.setFamilies({QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    if (QFontInfo(narrow).family() == QFontInfo(QFont(QStringLiteral("sans-serif"))).family())
        GTEST_SKIP() << "no Arial or Helvetica face (nor a face standing for them) on this machine";
    TVisorIndicadores& viewer = Open({206, 270});
    ASSERT_TRUE(WaitForValues()) << viewer.currentPage();
    uikit::test::keepShot(uikit::test::shoot(dock_), "visor-primera-vez");
    EXPECT_TRUE(viewer.browser()->verticalScrollBar()->isVisible());
    EXPECT_EQ(viewer.browser()->horizontalScrollBar()->maximum(), 0)
        << "the page is " << viewer.browser()->document()->size().width() << " wide in a panel of "
        << viewer.browser()->viewport()->width();
}

} // namespace
} // namespace kv::dashboard::testing
