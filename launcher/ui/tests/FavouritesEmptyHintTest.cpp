// The favourites panel over an empty folder: a grey hint in the middle of the view says what the
// panel is for, and goes as soon as the folder holds an entry (and comes back when it is empty
// again). The hint never takes the view's clicks or drops.

#include "launcher/ui/TFrameFavoritos.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace kv::launcher {
namespace {

namespace fs = std::filesystem;

constexpr int WaitMs = 30000;   // the folder watcher answers late on a loaded machine

class FavouritesEmptyHint : public ::testing::Test {
protected:
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};

    std::unique_ptr<TFrameFavoritos> Make()
    {
        FavouritesOptions options;
        options.askReplace = [](const std::string&) { return false; };
        options.openDocument = [](const fs::path&) -> std::intptr_t { return 33; };
        auto frame = std::make_unique<TFrameFavoritos>("DEMO01", nullptr, options);
        frame->resize(240, 320);
        return frame;
    }

    static void Write(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << "[InternetShortcut]\r\nURL=https://portal.example/\r\n";
    }

    static bool HintShown(const TFrameFavoritos& frame)
    {
        return frame.lblEmptyHint->isVisibleTo(&frame);
    }
};

TEST_F(FavouritesEmptyHint, ShowsOnlyWhileTheFolderIsEmpty)
{
    struct Case { const char* what; bool withFile; bool hint; };
    for (const Case c : {Case{"empty folder", false, true}, Case{"one file", true, false}}) {
        const fs::path folder = root / "Kovex" / c.what;
        if (c.withFile)
            Write(folder / "Portal.url");
        else
            fs::create_directories(folder);
        FavouritesOptions options;
        options.folder = folder;
        TFrameFavoritos frame("DEMO01", nullptr, options);
        frame.resize(240, 320);
        frame.show();
        // Read once: the model has taken the folder's entries (none or one).
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame.Model->rowCount(frame.slvFavorites->rootIndex()) == (c.withFile ? 1 : 0)
                                                 && frame.ShowsEmptyFolder() == c.hint; }, WaitMs)) << c.what;
        EXPECT_EQ(HintShown(frame), c.hint) << c.what;
        EXPECT_EQ(frame.lblEmptyHint->text(),
                  QStringLiteral("Arrastre aquí archivos o vínculos para guardarlos en Mis Procesos"));
    }
}

TEST_F(FavouritesEmptyHint, GoesWithTheFirstEntryAndComesBackWhenEmptyAgain)
{
    const auto frame = Make();
    frame->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return HintShown(*frame); }, WaitMs));
    const fs::path file = frame->FavouritesFolderPath() / "Portal.url";
    Write(file);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !HintShown(*frame); }, WaitMs)) << "a new entry hides the hint";
    fs::remove(file);
    EXPECT_TRUE(QTest::qWaitFor([&] { return HintShown(*frame); }, WaitMs)) << "an emptied folder shows it again";
}

// The hint is grey text centred over the view, and the view under it still gets the pointer (the
// drops, the double-clicks and the menu go to the view).
TEST_F(FavouritesEmptyHint, IsGreyCentredTextThatLeavesThePointerToTheView)
{
    const auto frame = Make();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return HintShown(*frame); }, WaitMs));
    const QPoint centre = frame->rect().center();
    EXPECT_EQ(frame->childAt(centre), frame->ActiveView()->viewport());

    const QImage shot = frame->grab().toImage();
    int inked = 0, inkedNearMiddle = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor colour(shot.pixel(x, y));
            if (colour.value() > 235) continue;
            EXPECT_LT(colour.saturation(), 40) << "grey at " << x << "," << y;
            ++inked;
            if (std::abs(y - centre.y()) < 40) ++inkedNearMiddle;
        }
    EXPECT_GT(inked, 50) << "the hint is drawn";
    EXPECT_EQ(inkedNearMiddle, inked) << "and only in the middle";

    if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + "/favourites-empty.png");
}

} // namespace
} // namespace kv::launcher
