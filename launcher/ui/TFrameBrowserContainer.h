#pragma once
// The browser panel: pcBrowsers, one tab per TFrameBrowser, whose pages are kept per user in
// [BrowsersConfig] of "menu_<user>.ini" (TFrameBrowserSettings.h). The first use opens the start
// page ("inicio.htm" beside the program, under StartPageAddress()) and writes only Initialized;
// SavePages writes the rest. When a page's web view cannot be made, the panel shows why in place
// of its pages (lblNoBrowser) and the window goes on.
// A right click on the tabs opens pmTabsheets: "&Nueva página", "&Cerrar página" (never the last
// page), "Mover hacia la &izquierda" and "Mover hacia la &derecha"; tabs also move by dragging.

#include "launcher/ui/TFrameBrowserView.h"

#include <QUrl>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;

namespace kv::launcher {

class TFrameBrowser;
class TFrameBrowserTabBar;

struct BrowserContainerOptions {
    std::filesystem::path settingsFile;   // the user's "menu_<user>.ini" (MenuSettings::SettingsFile)
    BrowserViewFactory makeView;          // the launcher's: MakeWebBrowserBR (launcher_ui_web)
    QUrl startPage;                       // empty: StartPageAddress()
    // When set, the next page is kept made ahead, its view's engine started on a blank page (a new
    // view costs the web engine a few hundred milliseconds): made this long after a page is added,
    // since making a view holds the thread while the new page loads.
    std::optional<std::chrono::milliseconds> spareViewDelay;
};

class TFrameBrowserContainer : public QWidget {
    Q_OBJECT
public:
    // Builds the panel and loads its pages.
    explicit TFrameBrowserContainer(BrowserContainerOptions options, QWidget* parent = nullptr);

    void LoadPages();
    // Raises what the settings file raises (kv::EFCreateError).
    void SavePages();
    // A page showing the address (an empty page for ""), made the active one; none when its web
    // view could not be made (the panel then shows why).
    TFrameBrowser* AddPage(const QString& address);
    // An address another program handed over: opened in a new page only with http, https or file.
    bool AddNotifiedPage(const QString& address);

    int PageCount() const;
    TFrameBrowser* Page(int index) const;
    TFrameBrowser* ActivePage() const;

    QTabWidget* pcBrowsers = nullptr;
    TFrameBrowserTabBar* TabBar = nullptr;
    QLabel* lblNoBrowser = nullptr;   // the reason no page could be made; hidden otherwise
    QMenu* pmTabsheets = nullptr;
    QAction* actNuevaPagina = nullptr;
    QAction* actCerrarPagina = nullptr;
    QAction* actMoverIzquierda = nullptr;
    QAction* actMoverDerecha = nullptr;

    void ClosePage();
    void MovePage(int step);   // -1 left, +1 right

private:
    void CreateActions();
    void UpdateActions();
    void RemoveAllPages();
    void PrepareSparePage();
    TFrameBrowser* MakePage();
    void ShowNoBrowser(const QString& reason);

    BrowserContainerOptions options_;
    TFrameBrowser* spare_ = nullptr;   // a child of the pages' stack, not yet a tab
};

} // namespace kv::launcher
