#pragma once
// The favourites panel: slvFavorites lists the installation's "Mis Procesos" folder (folders first,
// then by name; several items selectable; names editable in place; the view follows the folder's
// changes). Its menu pmFavorites opens ("Abrir") or removes ("Eliminar") the selection and picks the
// view: "Iconos grandes", "Iconos pequeños", "Lista" or "Detalle". Delete, asked first, sends the
// selection to the trash; a dropped link becomes "<title>.url" and dropped files move into the folder
// shown (TFrameFavoritosFiles.h). A double-click or Enter opens an entry (OpenEntry): a folder in the
// view, a program's desktop entry by starting its program, an Internet shortcut at its address,
// anything else through the desktop's opener; what cannot be opened is told with the reason.
// Backspace goes back up to the favourites folder.
// A folder shown empty carries a grey hint in the middle of the view saying what the panel is for.

#include "launcher/ui/TFrameFavoritosFiles.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractItemView;
class QAction;
class QActionGroup;
class QFileIconProvider;
class QFileSystemModel;
class QLabel;
class QListView;
class QMenu;
class QMimeData;
class QModelIndex;
class QStackedWidget;
class QTreeView;

namespace kv::launcher {

// Edges the tests replace: the questions before a replacement and a removal, opening a document or
// an address on the desktop and telling the user what could not be opened, moved or deleted.
struct FavouritesOptions {
    ReplaceQuestion askReplace;                                     // default: a question box
    // Asked before the entries go to the trash, with their names; yes sends them.
    std::function<bool(const std::vector<std::string>& names)> askDelete;   // default: a question box
    // A document handed to the desktop; the shell's answer (above 32: opened).
    std::function<std::intptr_t(const std::filesystem::path&)> openDocument;   // default: os::ShellExecute
    std::function<bool(const QUrl&)> openAddress;                  // default: the desktop's browser
    std::filesystem::path folder;                                   // default: FavouritesFolder(id)
    std::function<void(const std::string& text)> showFailure;      // default: a warning box
};

class TFrameFavoritos : public QWidget {
    Q_OBJECT
public:
    TFrameFavoritos(const std::string& installationId, QWidget* parent = nullptr, FavouritesOptions options = {});
    ~TFrameFavoritos() override;

    // The view style of the checked menu item; with none checked the view stays as it is.
    void ApplyViewStyle();

    // What a drop on the view does; true when something was written or moved.
    bool DropMimeData(const QMimeData* data);
    // What the Delete key does: the selection to the trash. Entries that stay are named to the user
    // with the system's reason, as are dropped files that could not be moved.
    void DeleteSelection();
    // What a double-click or Enter does with an entry of the view; a failure is told.
    void OpenEntry(const std::filesystem::path& path);

    std::filesystem::path FavouritesFolderPath() const { return folder_; }
    std::filesystem::path CurrentRootFolder() const;
    void OpenFolder(const std::filesystem::path& folder);
    // The view in use: the icon and list view, or the detail view.
    QAbstractItemView* ActiveView() const;
    // Whether the folder shown has been read and holds nothing (the empty folder's hint shows).
    bool ShowsEmptyFolder() const;

    QListView* slvFavorites = nullptr;
    QTreeView* slvDetail = nullptr;
    QFileSystemModel* Model = nullptr;
    QMenu* pmFavorites = nullptr;
    QAction* miOpen = nullptr;
    QAction* miDelete = nullptr;
    QAction* miLargeIcons = nullptr;
    QAction* miSmallIcons = nullptr;
    QAction* miList = nullptr;
    QAction* miDetail = nullptr;
    QLabel* lblEmptyHint = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateMenu();
    void ShowFailure(const std::string& text);
    void SetUpView(QAbstractItemView* view);
    void Activated(const QModelIndex& index);
    bool AskReplace(const std::string& name);
    bool AskDelete(const std::vector<std::string>& names);
    std::vector<std::filesystem::path> SelectedPaths() const;
    std::string OpenFailure(const std::filesystem::path& path);
    void UpdateMenuActions();
    void CreateEmptyHint();
    void UpdateEmptyHint();

    std::string installationId_;
    FavouritesOptions options_;
    std::filesystem::path folder_;
    QStackedWidget* stack_ = nullptr;
    QSet<QString> readFolders_;   // folders the model has finished reading once
    std::unique_ptr<QFileIconProvider> icons_;   // used by the model's reading thread: outlives it
};

} // namespace kv::launcher
