#pragma once
// The favourites panel: slvFavorites lists the installation's "Mis Procesos" folder (folders first,
// then by name; several items selectable; names editable in place; the view follows the folder's
// changes). Its menu pmFavorites picks the view: "Iconos grandes", "Iconos pequeños", "Lista" or
// "Detalle". Delete sends the selection to the trash; a dropped link becomes "<title>.url" and
// dropped files move into the folder shown (TFrameFavoritosFiles.h). A double-click opens a folder
// in the view and hands anything else to the desktop; Backspace goes back up to the favourites folder.
// A folder shown empty carries a grey hint in the middle of the view saying what the panel is for.

#include "launcher/ui/TFrameFavoritosFiles.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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

// Edges the tests replace: the question before a replacement, opening a file on the desktop and
// telling the user what could not be moved or deleted.
struct FavouritesOptions {
    ReplaceQuestion askReplace;                                     // default: a question box
    std::function<void(const std::filesystem::path&)> openFile;    // default: the desktop's opener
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
