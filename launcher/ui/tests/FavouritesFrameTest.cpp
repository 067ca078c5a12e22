// The favourites panel: its folder, the view styles of its menu, drops of links and files on the
// folder shown, and the Delete key.

#include "launcher/ui/TFrameFavoritos.h"
#include "platform/app/ShellLink.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <QAction>
#include <QFileSystemModel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace kv::launcher {
namespace {

namespace fs = std::filesystem;

class FavouritesFrame : public ::testing::Test {
protected:
    testfs::TempFolder root;
    // ScopedEnv is declared after root because members are built in declaration order, so
    // root.path() already exists when KOVEX_ROOT is set from it; it is restored when the fixture
    // is destroyed.
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    // Each name that askReplace was called with, in call order.
    std::vector<std::string> asked;
    // What askReplace returns; false keeps the entry already in the folder and leaves the dropped
    // file where it was.
    bool answer = false;
    // Each text passed to showFailure, in order.
    std::vector<std::string> told;   // what the user was told could not be done
    // One entry per askDelete call, holding the names it was shown.
    std::vector<std::vector<std::string>> deleteAsked;
    // askDelete's reply; it is true by default, so a test that only presses Delete gets the
    // removal without setting it.
    bool deleteAnswer = true;

    // Builds a frame for installation "DEMO01" wired to the fixture's recorders; it comes back
    // unshown, so tests that need rows, clicks or keys must show it and wait. openDocument returns
    // 33 for any path and records nothing.
    std::unique_ptr<TFrameFavoritos> Make()
    {
        FavouritesOptions options;
        options.askReplace = [this](const std::string& name) { asked.push_back(name); return answer; };
        options.openDocument = [](const fs::path&) -> std::intptr_t { return 33; };
        options.askDelete = [this](const std::vector<std::string>& names) { deleteAsked.push_back(names); return deleteAnswer; };
        options.showFailure = [this](const std::string& text) { told.push_back(text); };
        auto frame = std::make_unique<TFrameFavoritos>("DEMO01", nullptr, options);
        frame->resize(320, 240);
        return frame;
    }

    // Parent folders are made first, so a test can write straight into a subfolder such as BIN;
    // the stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the next line reads or lists them.
    static void Write(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A link dragged from a browser: its address and, as browsers give it, its title.
    static std::unique_ptr<QMimeData> Link(const QString& url, const QString& title)
    {
        auto data = std::make_unique<QMimeData>();
        // The address is also given as an ordinary URL, so a reader of urls() alone still sees the
        // link.
        data->setUrls({QUrl(url)});
        // The text/x-moz-url payload is the address, a newline and the title.
        const QString moz = url + QLatin1Char('\n') + title;
        // It is sent as UTF-16 in the host's byte order, two bytes per unit: "a\nb" is 3 units and
        // so 6 bytes.
        data->setData(QStringLiteral("text/x-moz-url"),
                      QByteArray(reinterpret_cast<const char*>(moz.utf16()), moz.size() * 2));
        return data;
    }
};

TEST_F(FavouritesFrame, FirstStartMakesTheFolderWithItsParents)
{
    // The folder must be absent first, so the test shows that Make created it rather than finding
    // it left behind.
    ASSERT_FALSE(fs::exists(root / "Kovex"));
    const auto frame = Make();
    const fs::path folder = frame->FavouritesFolderPath();
    EXPECT_TRUE(fs::is_directory(folder));
    // The leaf name is fixed, whatever the parents above it are.
    EXPECT_EQ(folder.filename(), "Mis Procesos");
    // The view starts at the favourites folder itself.
    EXPECT_EQ(frame->CurrentRootFolder(), folder);
}

TEST_F(FavouritesFrame, MenuItemsPickTheViewStyle)
{
    const auto frame = Make();
    EXPECT_EQ(frame->pmFavorites->actions().size(), 7) << "open, delete, a separator and the four styles";
    // Only Detalle switches to the separate tree view slvDetail; the other three restyle the one
    // list view, so mode, flow and icon size are checked only for them.
    struct Case { QAction* item; QString text; bool detail; QListView::ViewMode mode; QListView::Flow flow; int icon; };
    const std::vector<Case> cases{
        {frame->miLargeIcons, "Iconos grandes", false, QListView::IconMode, QListView::LeftToRight, 32},
        {frame->miSmallIcons, "Iconos pequeños", false, QListView::ListMode, QListView::LeftToRight, 16},
        {frame->miList, "Lista", false, QListView::ListMode, QListView::TopToBottom, 16},
        {frame->miDetail, "Detalle", true, QListView::ListMode, QListView::TopToBottom, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.item->text(), c.text);
        // The cases run in table order, so each trigger also switches away from the previous
        // style, and the chosen item must then show as checked.
        c.item->trigger();
        EXPECT_TRUE(c.item->isChecked());
        EXPECT_EQ(frame->ActiveView() == frame->slvDetail, c.detail) << c.text.toStdString();
        if (!c.detail) {
            EXPECT_EQ(frame->slvFavorites->viewMode(), c.mode) << c.text.toStdString();
            EXPECT_EQ(frame->slvFavorites->flow(), c.flow) << c.text.toStdString();
            // Large icons are 32 pixels wide, while Iconos pequeños and Lista use 16.
            EXPECT_EQ(frame->slvFavorites->iconSize().width(), c.icon);
        }
    }
}

// Opening an entry, by double-click or Enter: a menu item's desktop entry starts its program with the
// entry's arguments in its working folder; an Internet shortcut opens its address; what cannot be
// opened is told with the reason, in Spanish.
TEST_F(FavouritesFrame, OpeningAnEntryStartsItsProgramOrAddressOrTellsWhyNot)
{
    std::vector<QUrl> addresses;
    // Its own options are used instead of Make so that openAddress can be supplied; askReplace and
    // askDelete are left unset because nothing here asks.
    FavouritesOptions options;
    options.showFailure = [this](const std::string& text) { told.push_back(text); };
    // Every document gets 31; informe.pdf is then expected to be reported as having no associated
    // application.
    options.openDocument = [](const fs::path&) -> std::intptr_t { return 31; };
    options.openAddress = [&](const QUrl& url) { addresses.push_back(url); return true; };
    TFrameFavoritos frame("DEMO01", nullptr, options);
    frame.resize(320, 240);
    const fs::path folder = frame.FavouritesFolderPath();
    // The program lives outside the favourites folder, so exactly four entries show in it.
    testfs::TempFolder programs;
    const fs::path marker = programs / "started.txt";
    // The fake program is a shell script that writes its working folder, then each argument on its
    // own line, to a .tmp file and renames it, so the marker appears only once it is complete.
    Write(programs / "BIN/contab.exe", "#!/bin/sh\npwd > '" + marker.string() + ".tmp'\nprintf '%s\\n' \"$@\" >> '" +
                                           marker.string() + ".tmp'\nmv '" + marker.string() + ".tmp' '" + marker.string() + "'\n");
    // 0755 makes the script executable, so it can be started as a program.
    fs::permissions(programs / "BIN/contab.exe", fs::perms(0755));
    // The argument string mixes quoted single spaces, a backslash and an unquoted /plan; the lines
    // expected below show that the quotes are stripped, a quoted space stays a whole argument and
    // the backslash is kept.
    WriteShellLink(folder / "Plan de cuentas.desktop",
                   ShellLink{(programs / "BIN/contab.exe").string(), R"(" " "A" "CENTRAL\ana" "1" "108" " " " " /plan)",
                             (programs / "BIN").string(), 0});
    // This entry points at a program that does not exist, to draw the not-found message.
    WriteShellLink(folder / "Sin programa.desktop", ShellLink{(programs / "BIN/falta.exe").string(), "", programs.path().string(), 0});
    Write(folder / "Sitio.url", "[InternetShortcut]\r\nURL=http://127.0.0.1:8/inicio\r\n");
    Write(folder / "informe.pdf", "x");
    frame.show();
    // The model fills in asynchronously, so the test waits, up to 30 s, until all four entries are
    // under the view's root before taking any index.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.Model->rowCount(frame.slvFavorites->rootIndex()) == 4; }, 30000));
    // Indexes are looked up by the entry's full path.
    const auto indexOf = [&](const char* name) { return frame.Model->index(QString::fromStdString((folder / name).string())); };

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QRect item = frame.slvFavorites->visualRect(indexOf("Plan de cuentas.desktop"));
    // The double click goes to the window at the item's centre, mapped from viewport to frame
    // coordinates, so it reaches the view as a user's click would.
    QTest::mouseDClick(frame.windowHandle(), Qt::LeftButton, {},
                       frame.slvFavorites->viewport()->mapTo(&frame, item.center()));
    // The program runs on its own, so the test polls for the marker rather than reading it at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker); }, 30000)) << "the program did not start";
    std::ifstream started(marker);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(started, line)) lines.push_back(line);
    // The first line is the output of pwd, which must be BIN, the working folder of the entry.
    EXPECT_EQ(lines, (std::vector<std::string>{(programs / "BIN").string(), " ", "A", "CENTRAL\\ana", "1", "108", " ",
                                               " ", "/plan"}));

    // Enter acts on the current item of the focused view.
    frame.slvFavorites->setFocus();
    frame.slvFavorites->setCurrentIndex(indexOf("Sitio.url"));
    QTest::keyClick(frame.slvFavorites, Qt::Key_Return);
    // Exactly one address is opened, the URL= value of the shortcut.
    EXPECT_EQ(addresses, std::vector<QUrl>{QUrl("http://127.0.0.1:8/inicio")});

    // Both failures go the same way, by Enter, and must be told in this order.
    for (const char* name : {"Sin programa.desktop", "informe.pdf"}) {
        frame.slvFavorites->setCurrentIndex(indexOf(name));
        QTest::keyClick(frame.slvFavorites, Qt::Key_Return);
    }
    EXPECT_EQ(told, (std::vector<std::string>{
                        "No se pudo abrir \"Sin programa.desktop\": No se encontró el archivo indicado.",
                        "No se pudo abrir \"informe.pdf\": No hay ninguna aplicación asociada a la extensión del nombre "
                        "de archivo."}));
}

// Removing entries: Delete or "Eliminar" of the menu asks first, naming them; no keeps them.
TEST_F(FavouritesFrame, RemovingAsksFirstFromTheKeyOrTheMenu)
{
    // The trash is looked up under XDG_DATA_HOME, so pointing it at root/data keeps deleted files,
    // in Trash/files, inside the test's folder.
    testfs::ScopedEnv data{"XDG_DATA_HOME", (root / "data").string()};
    const auto frame = Make();
    const fs::path folder = frame->FavouritesFolderPath();
    Write(folder / "borrar.url", "x");
    frame->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Model->rowCount(frame->slvFavorites->rootIndex()) == 1; }, 30000));
    // Selected as the user does, by a click on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QModelIndex index = frame->Model->index(QString::fromStdString((folder / "borrar.url").string()));
    // A real click gives the view both the selection and the focus, which the next line requires
    // before Delete is pressed.
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {},
                      frame->slvFavorites->viewport()->mapTo(frame.get(), frame->slvFavorites->visualRect(index).center()));
    ASSERT_TRUE(frame->slvFavorites->hasFocus());
    // With a "no", askDelete is still called once, with the selected name, and the file stays.
    deleteAnswer = false;
    QTest::keyClick(frame->slvFavorites, Qt::Key_Delete);
    EXPECT_EQ(deleteAsked, std::vector<std::vector<std::string>>{{"borrar.url"}});
    EXPECT_TRUE(fs::exists(folder / "borrar.url"));

    EXPECT_EQ(frame->miOpen->text(), QStringLiteral("Abrir"));
    EXPECT_EQ(frame->miDelete->text(), QStringLiteral("Eliminar"));
    // aboutToShow is emitted by hand to run the menu's enabling step without opening the popup;
    // with an item selected, both items must be enabled.
    emit frame->pmFavorites->aboutToShow();
    EXPECT_TRUE(frame->miOpen->isEnabled());
    EXPECT_TRUE(frame->miDelete->isEnabled());
    deleteAnswer = true;
    // The menu item asks the same question, making a second entry in deleteAsked, and with a "yes"
    // the file moves to the trash.
    frame->miDelete->trigger();
    EXPECT_EQ(deleteAsked.size(), 2u);
    EXPECT_FALSE(fs::exists(folder / "borrar.url"));
    EXPECT_TRUE(fs::exists(root / "data/Trash/files/borrar.url"));
    // A removal that succeeds tells the user nothing.
    EXPECT_TRUE(told.empty());
}

TEST_F(FavouritesFrame, DroppedLinkBecomesAnInternetShortcutInTheFolderShown)
{
    const auto frame = Make();
    const fs::path folder = frame->FavouritesFolderPath();
    fs::create_directories(folder / "Bancos");
    // Drops go to the folder shown, here the subfolder, not the favourites root.
    frame->OpenFolder(folder / "Bancos");
    // The title becomes the file name with .url added, and the content is exactly the shortcut
    // text with CRLF lines.
    EXPECT_TRUE(frame->DropMimeData(Link("https://banco.example/cuentas", "Cuentas").get()));
    EXPECT_EQ(testfs::readBytes(folder / "Bancos/Cuentas.url"),
              "[InternetShortcut]\r\nURL=https://banco.example/cuentas\r\n");

    // A title with a separator gives no file anywhere.
    EXPECT_FALSE(frame->DropMimeData(Link("https://banco.example/x", "a/b").get()));
    // The title "a/b" contains a separator, so the drop is refused and neither a folder "a" nor
    // any other file is made.
    EXPECT_FALSE(fs::exists(folder / "Bancos/a"));
    // Only Cuentas.url remains in the subfolder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "Bancos"), fs::directory_iterator()), 1);
}

TEST_F(FavouritesFrame, DroppedFilesMoveInAndAnExistingNameIsAskedAbout)
{
    const auto frame = Make();
    const fs::path folder = frame->FavouritesFolderPath();
    testfs::TempFolder desktop;
    // nuevo.txt has no clash; igual.txt exists on both sides with different contents, so the
    // surviving copy shows which one won.
    Write(desktop / "nuevo.txt", "nuevo");
    Write(desktop / "igual.txt", "de fuera");
    Write(folder / "igual.txt", "de dentro");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((desktop / "nuevo.txt").string())),
                  QUrl::fromLocalFile(QString::fromStdString((desktop / "igual.txt").string()))});
    answer = false;
    // The drop is reported as done even though one file was kept out by the "no".
    EXPECT_TRUE(frame->DropMimeData(&data));
    // Only the clashing name is asked about; nuevo.txt is moved in without a question.
    EXPECT_EQ(asked, std::vector<std::string>{"igual.txt"});
    EXPECT_FALSE(fs::exists(desktop / "nuevo.txt"));
    EXPECT_EQ(testfs::readBytes(folder / "nuevo.txt"), "nuevo");
    EXPECT_EQ(testfs::readBytes(folder / "igual.txt"), "de dentro");
    EXPECT_TRUE(fs::exists(desktop / "igual.txt"));

    // With a "yes", the outside copy replaces the inside one and leaves the desktop, so it is a
    // move, not a copy.
    answer = true;
    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(QString::fromStdString((desktop / "igual.txt").string()))});
    EXPECT_TRUE(frame->DropMimeData(&again));
    EXPECT_EQ(testfs::readBytes(folder / "igual.txt"), "de fuera");
    EXPECT_FALSE(fs::exists(desktop / "igual.txt"));
}

TEST_F(FavouritesFrame, DropsWithoutAddressesWriteNothing)
{
    const auto frame = Make();
    QMimeData text;
    // This drop carries text but no URLs.
    text.setText(QStringLiteral("solo texto"));
    EXPECT_FALSE(frame->DropMimeData(&text));
    // A null drop is refused rather than dereferenced.
    EXPECT_FALSE(frame->DropMimeData(nullptr));
    // Neither refused drop leaves anything in the folder.
    EXPECT_TRUE(fs::is_empty(frame->FavouritesFolderPath()));
}

TEST_F(FavouritesFrame, DeleteKeySendsTheSelectionToTheTrash)
{
    testfs::ScopedEnv data{"XDG_DATA_HOME", (root / "data").string()};
    const auto frame = Make();
    const fs::path folder = frame->FavouritesFolderPath();
    Write(folder / "borrar.url", "x");
    Write(folder / "queda.url", "y");
    frame->show();
    const QModelIndex index = frame->Model->index(QString::fromStdString((folder / "borrar.url").string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Model->rowCount(frame->slvFavorites->rootIndex()) == 2; }, 30000));
    // The selection is set in code, whole rows, with no click; deleteAnswer is still true, so the
    // question is answered "yes".
    frame->slvFavorites->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    frame->slvFavorites->setFocus();
    QTest::keyClick(frame->slvFavorites, Qt::Key_Delete);
    // Only the selected entry is trashed, and its neighbour stays.
    EXPECT_FALSE(fs::exists(folder / "borrar.url"));
    EXPECT_TRUE(fs::exists(folder / "queda.url"));
    EXPECT_TRUE(fs::exists(root / "data/Trash/files/borrar.url"));
}

// A dropped file that cannot be moved in, or a selected one that cannot go to the trash, is named
// to the user with the system's reason (here a name too long for the move's staging name and for
// the trash's information); the others go as asked.
TEST_F(FavouritesFrame, FailedMovesAndDeletesAreToldWithTheSystemsReason)
{
    testfs::ScopedEnv data{"XDG_DATA_HOME", (root / "data").string()};
    const auto frame = Make();
    const fs::path folder = frame->FavouritesFolderPath();
    // A 250-character name is short enough to create on the desktop.
    const std::string longName(250, 'n');
    // The expected reason is the standard library's own text for ENAMETOOLONG, so the test follows
    // whatever the platform's library says.
    const std::string reason = std::generic_category().message(ENAMETOOLONG);
    testfs::TempFolder desktop;
    Write(desktop / longName, "x");
    Write(desktop / "corto.txt", "y");
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString((desktop / longName).string())),
                     QUrl::fromLocalFile(QString::fromStdString((desktop / "corto.txt").string()))});
    // The drop still reports success, because the short file goes in.
    EXPECT_TRUE(frame->DropMimeData(&dropped));
    // Only the failed file is told, named in quotes with the system's reason.
    EXPECT_EQ(told, std::vector<std::string>{"No se pudo mover \"" + longName + "\" a Favoritos: " + reason});
    // The failed file stays where it was.
    EXPECT_TRUE(fs::exists(desktop / longName));
    EXPECT_TRUE(fs::exists(folder / "corto.txt"));

    told.clear();
    // The long name is written straight into the folder, since the drop could not bring it in.
    Write(folder / longName, "z");
    frame->show();
    // The two rows are corto.txt and the long name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Model->rowCount(frame->slvFavorites->rootIndex()) == 2; }, 30000));
    const QModelIndex index = frame->Model->index(QString::fromStdString((folder / longName).string()));
    frame->slvFavorites->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    frame->slvFavorites->setFocus();
    QTest::keyClick(frame->slvFavorites, Qt::Key_Delete);
    // The trash failure is told with its own wording and the same reason.
    EXPECT_EQ(told, std::vector<std::string>{"No se pudo enviar \"" + longName + "\" a la papelera: " + reason});
    // The file that could not go to the trash stays in the folder.
    EXPECT_TRUE(fs::exists(folder / longName));
}

// With KV_SHOT_DIR set: the panel in each view style over a small folder, kept for review.
TEST_F(FavouritesFrame, PicturesOfTheViewStyles)
{
    const char* shots = std::getenv("KV_SHOT_DIR");
    // Without KV_SHOT_DIR the test is skipped.
    if (!shots)
        GTEST_SKIP() << "KV_SHOT_DIR not set";
    const auto frame = Make();
    const fs::path folder = frame->FavouritesFolderPath();
    fs::create_directories(folder / "Bancos");
    // The shortcut text comes from InternetShortcutContent, the same form a dropped link produces.
    Write(folder / "Portal de clientes.url", InternetShortcutContent("https://portal.example/"));
    Write(folder / "Informe de ventas.pdf", "%PDF");
    frame->show();
    // The three rows are the Bancos folder, the shortcut and the PDF.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Model->rowCount(frame->slvFavorites->rootIndex()) == 3; }, 30000));
    for (QAction* item : {frame->miLargeIcons, frame->miSmallIcons, frame->miList, frame->miDetail}) {
        item->trigger();
        // The 300 ms pause lets the view repaint in its new style before the picture is taken.
        QTest::qWait(300);
        // Each picture is named after its menu item's objectName.
        frame->grab().save(QString::fromUtf8(shots) + "/favourites-" + item->objectName() + ".png");
    }
}

} // namespace
} // namespace kv::launcher
