// The walk's steps on the window's panels: the tool bar's menu search, the favourites, the web
// start page and the indicators.

#include "launcher/app/tests/EndToEndSteps.h"
#include "launcher/app/tests/ScreenDriver.h"
#include "launcher/ui/MenuSearchBox.h"
#include "launcher/ui/TFrameBrowser.h"
#include "launcher/ui/TFrameBrowserContainer.h"
#include "launcher/ui/TFrameFavoritos.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "dashboard/viewer/TVisorIndicadores.h"

#include <QAbstractItemView>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace kv::launcher::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t Accounting = 10001;

// The image of a widget's place in its window's screen picture.
QImage PartOf(QWidget& window, const QImage& image, const QWidget& part)
{
    const QPoint origin = window.frameGeometry().topLeft();
    return image.copy(QRect(part.mapToGlobal(QPoint(0, 0)) - origin, part.size()));
}

// A drag from another program that ends on `target`: enter, move, drop.
void DropOn(QWidget& target, const QMimeData& data)
{
    const QPointF at(target.width() / 2.0, target.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}

bool Lists(const TFrameFavoritos& favourites, const QString& name)
{
    const QModelIndex root = favourites.ActiveView()->rootIndex();
    for (int row = 0; row < favourites.Model->rowCount(root); ++row)
        if (favourites.Model->index(row, 0, root).data().toString() == name) return true;
    return false;
}

} // namespace

TMenuTreeView* TreeOf(const TfrmMenuKovex& window, std::int32_t module)
{
    for (auto* tree : window.PanelBody("dpProcesos")->findChildren<TMenuTreeView*>())
        if (tree->ModuleNumber() == module) return tree;
    return nullptr;
}

QTreeWidgetItem* ChildNamed(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& text)
{
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree.topLevelItem(i);
        if (item->text(0) == text) return item;
    }
    return nullptr;
}

// F3 puts the focus in the box; the words typed find "Balance general" of another module than the
// one shown, and picking it shows that module's tree with the node selected.
bool SearchAndOpen(TfrmMenuKovex& window)
{
    MenuSearchBox* box = window.cbBuscar;
    if (!box) {
        ADD_FAILURE() << "no search box in the tool bar";
        return false;
    }
    // Keys go to the active window; no window manager runs to make it so.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) ADD_FAILURE() << "the window did not become active";
    QTest::keyClick(&window, Qt::Key_F3);
    if (!WaitUntil([&] { return box->hasFocus(); }, 5s)) {
        ADD_FAILURE() << "F3 did not reach the search box";
        box->setFocus();
    }
    QTest::keyClicks(box, "balance");
    if (!WaitUntil([&] { return !box->Results().empty() && box->view()->isVisible(); }, 10s)) {
        ADD_FAILURE() << "the search found nothing for \"balance\"";
        return false;
    }
    EXPECT_EQ(box->itemText(0), "Contabilidad\\Informes\\Balance general");
    KeepShot(ScreenImage(window), "menu-search");

    box->view()->setCurrentIndex(box->model()->index(0, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    TMenuTreeView* tree = nullptr;
    if (!WaitUntil([&] { return (tree = TreeOf(window, Accounting)) && tree->isVisible() && tree->currentItem(); })) {
        ADD_FAILURE() << "the result's module did not show";
        return false;
    }
    EXPECT_EQ(window.CurrentModule(), Accounting);
    EXPECT_EQ(tree->currentItem()->text(0), "Balance general");
    EXPECT_EQ(tree->currentItem()->parent() ? tree->currentItem()->parent()->text(0) : QString(), "Informes");
    EXPECT_TRUE(WaitUntil([&] { return tree->hasFocus(); }, 5s)) << "the focus is not in the tree";
    const auto* caption = window.findChild<QLabel*>("dpProcesosTituloCaption");
    EXPECT_EQ(caption ? caption->text() : QString(), "  Módulo: Contabilidad");
    KeepShot(ScreenImage(window), "menu-search-opened");
    return true;
}

// A file dragged from the file manager moves into the folder; a link dragged from a web page
// becomes "<title>.url" there. Both show in the panel.
bool KeepFavourites(TfrmMenuKovex& window, const road::RoadInstallation& installation)
{
    if (!window.Dock("dpFavoritos")->isVisible()) window.actFavoritos->trigger();
    TFrameFavoritos* favourites = nullptr;
    if (!WaitUntil([&] { return (favourites = window.Favorites()) && favourites->isVisible(); }, 10s)) {
        ADD_FAILURE() << "the favourites panel did not show";
        return false;
    }
    const fs::path folder = favourites->FavouritesFolderPath();
    EXPECT_EQ(folder.filename(), "Mis Procesos");
    EXPECT_EQ(folder.parent_path().string().rfind(installation.Root().string(), 0), 0u) << folder;

    const fs::path report = installation.Root() / "Informe de cierre.txt";
    std::ofstream(report) << "Cierre de mes\n";
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(report.string()))});
    DropOn(*favourites->ActiveView()->viewport(), file);
    // A web browser's link drag: the address, and the address and the link's title in UTF-16.
    QMimeData link;
    link.setUrls({QUrl("https://www.example.com/soporte")});
    const QString mozUrl = QStringLiteral("https://www.example.com/soporte\nSoporte técnico");
    link.setData("text/x-moz-url", QByteArray(reinterpret_cast<const char*>(mozUrl.utf16()), mozUrl.size() * 2));
    DropOn(*favourites->ActiveView()->viewport(), link);

    EXPECT_FALSE(fs::exists(report)) << "the dropped file was not moved";
    EXPECT_EQ(road::ReadText(folder / "Informe de cierre.txt"), "Cierre de mes\n");
    EXPECT_NE(road::ReadText(folder / "Soporte técnico.url").find("URL=https://www.example.com/soporte"),
              std::string::npos);
    std::error_code error;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"Informe de cierre.txt", "Soporte técnico.url"}))
        << "the folder holds what was dropped, and only that";
    EXPECT_TRUE(WaitUntil([&] { return Lists(*favourites, "Informe de cierre.txt") && Lists(*favourites, "Soporte técnico.url"); },
                          10s))
        << "the panel does not list what was dropped";
    KeepShot(PartOf(window, ScreenImage(window), *window.Dock("dpFavoritos")), "favourites");
    return true;
}

// The panel's first page is the start page beside the program, rendered by the engine.
bool ShowStartPage(TfrmMenuKovex& window)
{
    if (!window.Dock("dpNavegador")->isVisible()) window.actBrowser->trigger();
    TFrameBrowserContainer* browsers = nullptr;
    const bool named = WaitUntil([&] {
        return (browsers = window.Browsers()) && browsers->PageCount() == 1 && browsers->pcBrowsers->tabText(0) == "Inicio";
    });
    if (!named) {
        ADD_FAILURE() << "the start page did not load: "
                      << (browsers && browsers->PageCount() ? browsers->pcBrowsers->tabText(0).toStdString() : "no page");
        return false;
    }
    EXPECT_EQ(browsers->Page(0)->GetURL(), "kovex:inicio") << "the start page, without the program's folder";
    auto* view = browsers->Page(0)->findChild<QWebEngineView*>("wbBrowser");
    if (!view) {
        ADD_FAILURE() << "the page has no web view";
        return false;
    }
    QString heading;
    view->page()->runJavaScript("document.getElementById('titulo').textContent",
                                [&](const QVariant& value) { heading = value.toString(); });
    EXPECT_TRUE(WaitUntil([&] { return !heading.isEmpty(); }, 20s));
    EXPECT_EQ(heading, "Navegador");
    // The engine paints on its own time: what the screen shows is more than the blank page.
    QImage picture;
    const bool painted = WaitUntil([&] {
        picture = PartOf(window, ScreenImage(window), *view);
        return ColourCount(picture, picture.rect()) > 20;
    }, 20s);
    EXPECT_TRUE(painted) << "the web view shows a blank page";
    KeepShot(PartOf(window, ScreenImage(window), *window.Dock("dpNavegador")), "start-page");
    return true;
}

// The viewer signs on at the dashboard service with the sibling programs' key and reads the
// company's panels; ana sees Comercial Andes's. The password it sends is the one the log-on server
// keeps (enciphered with the installation's password key, for "CENTRAL\ana"): the service deciphers
// both layers.
constexpr bool IndicatorSignOnAccepted = true;

bool ShowIndicators(TfrmMenuKovex& window)
{
    if (!window.Dock("dpMisIndicadores")->isVisible()) window.actTablero->trigger();
    QString page;
    const bool fetched = WaitUntil([&] {
        dashboard::TVisorIndicadores* viewer = window.IndicatorViewer();
        page = viewer && viewer->browser() ? viewer->browser()->toPlainText() : QString();
        return !page.trimmed().isEmpty() && !page.contains("Obteniendo indicadores");
    });
    KeepShot(PartOf(window, ScreenImage(window), *window.Dock("dpMisIndicadores")), "indicators");
    if (!fetched) {
        ADD_FAILURE() << "the indicators were not fetched: " << page.toStdString();
        return false;
    }
    EXPECT_FALSE(page.contains("clave pública")) << page.toStdString();
    EXPECT_FALSE(page.contains("conect", Qt::CaseInsensitive)) << "the service was not reached: " << page.toStdString();
    if (!IndicatorSignOnAccepted) return true;
    EXPECT_TRUE(page.contains("Ventas del día")) << page.toStdString();
    EXPECT_FALSE(page.contains("Margen bruto")) << "another company's indicator shows";
    return true;
}

} // namespace kv::launcher::e2e
