// The viewer on a real display, filled by the dashboard service stand-in (kvtablerod) with the demo
// installation's indicators through the real fetch thread: the built-in page as a user sees it.

#include "dashboard/viewer/TVisorIndicadores.h"

#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/db/HexText.h"
#include "uikit/tests/xvfb/Shots.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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

TEST(VisorShot, TheBuiltInPageFilledByTheDashboardService)
{
    tablero::testing::TableroProcess service(fileText(KV_DEMO_TABLEROS));
    ::setenv("KOVEX_SIBLING_KEY", tablero::testing::TestKeys().publicKey.c_str(), 1);
    const tablero::testing::TempFolder folder;
    const fs::path programFolder = folder.path() / "programa";
    fs::create_directories(programFolder);
    for (const char* name : {"Buscando_Indicadores.gif", "tablero_x.gif"})
        fs::copy_file(fs::path(KV_VIEWER_PICTURES) / name, programFolder / name);
    const VisorPaths paths{folder.path() / "DefConIM.ini", folder.path() / "VISORMENU"};

    QWidget dock;
    dock.resize(320, 560);
    TVisorIndicadores viewer(&dock, service.url(), "DEMO01/001", "ana", TextToHex("demo"), programFolder,
                             "Distribuidora Pacífico S.A.", paths);
    dock.show();
    const QImage fetching = uikit::test::shoot(dock);
    uikit::test::keepShot(fetching, "visor-buscando");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (viewer.currentPage().find("Ventas del d") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_NE(viewer.currentPage().find("Ventas del d"), std::string::npos) << viewer.currentPage();
    EXPECT_NE(viewer.currentPage().find("Margen bruto"), std::string::npos);
    EXPECT_NE(viewer.currentPage().find("--Fallo--"), std::string::npos);              // the failed indicator
    EXPECT_EQ(viewer.currentPage().find("Comercial Andes"), std::string::npos);        // another company's
    EXPECT_TRUE(viewer.statusPanel()->isHidden());

    const QImage page = uikit::test::shoot(dock);
    uikit::test::keepShot(page, "visor-indicadores");
    EXPECT_GT(countPixels(page, qRgb(0xC0, 0xC0, 0xC0)), 500);   // the panel bands
    EXPECT_GT(countPixels(page, qRgb(0x00, 0x00, 0xCC)), 50);    // the values
}

} // namespace
} // namespace kv::dashboard::testing
