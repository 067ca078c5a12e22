/*
 * Shows one folder and everything under it through a QFileSystemModel in two views: a list and
 * icon view, and a detail tree. The two views share one selection model and sit in a stack that
 * the menu's exclusive style actions switch. An event filter on each view and its viewport takes
 * outside drops (DropMimeData moves local files in or writes a link shortcut), the Delete key and
 * Backspace. A grey hint lies over the views and is refreshed from the model's signals.
 * FavouritesOptions callbacks, when set, replace each question and warning box, and every failure
 * text is also logged.
 */
#include "launcher/ui/TFrameFavoritos.h"

#include "platform/log/TLogFile.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace kv::launcher {

namespace fs = std::filesystem;

namespace {

QString PathText(const fs::path& path)
{
    // The path's native narrow string is handed to Qt as UTF-8.
    return QString::fromStdString(path.string());
}

// The title a browser gives a dragged link: the second line of its Mozilla or Netscape URL data,
// else the link's host name.
QString LinkTitle(const QMimeData* data, const QUrl& url)
{
    if (data->hasFormat(QStringLiteral("text/x-moz-url"))) {
        const QByteArray raw = data->data(QStringLiteral("text/x-moz-url"));
        const QStringList lines = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()),
                                                     raw.size() / 2).split(QLatin1Char('\n'));
        if (lines.size() > 1)
            return lines.at(1).trimmed();
    }
    if (data->hasFormat(QStringLiteral("_NETSCAPE_URL"))) {
        // _NETSCAPE_URL is read as UTF-8 with the same address-then-title layout.
        const QStringList lines = QString::fromUtf8(data->data(QStringLiteral("_NETSCAPE_URL"))).split(QLatin1Char('\n'));
        if (lines.size() > 1)
            return lines.at(1).trimmed();
    }
    // Without either format, or with only one line in it, the link's host name becomes the title.
    return url.host();
}

// The desktop's icon theme names an icon for each kind of file; where there is no theme (a bare
// window manager, the virtual displays of the tests) the style's folder and file pictures stand in.
class FavouritesIcons : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        QIcon themed = QFileIconProvider::icon(info);
        if (!themed.isNull())
            return themed;
        const auto kind = info.isDir() ? QStyle::SP_DirIcon : info.isSymLink() ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon;
        return QApplication::style()->standardIcon(kind);
    }
};

} // namespace

TFrameFavoritos::TFrameFavoritos(const std::string& installationId, QWidget* parent, FavouritesOptions options)
    : QWidget(parent)
    , installationId_(installationId)
    , options_(std::move(options))
    , folder_(options_.folder.empty() ? FavouritesFolder(installationId) : options_.folder)
{
    // Creation errors are swallowed into ec; a folder that is still missing shows nothing. An
    // empty folder_ skips this and disables OpenFolder and drops.
    if (!folder_.empty()) {
        std::error_code ec;
        fs::create_directories(folder_, ec);
    }
    Model = new QFileSystemModel(this);
    icons_ = std::make_unique<FavouritesIcons>();
    // The model gets a raw pointer; icons_ owns the provider.
    Model->setIconProvider(icons_.get());
    // Not read-only, so a rename in place renames the file on disk.
    Model->setReadOnly(false);
    Model->setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);
    // Starts the model reading and watching the folder; directoryLoaded reports each folder it has
    // finished.
    Model->setRootPath(PathText(folder_));

    slvFavorites = new QListView(this);
    slvFavorites->setObjectName(QStringLiteral("slvFavorites"));
    slvDetail = new QTreeView(this);
    slvDetail->setObjectName(QStringLiteral("slvDetail"));
    slvDetail->setRootIsDecorated(false);
    slvDetail->setSortingEnabled(true);
    slvDetail->sortByColumn(0, Qt::AscendingOrder);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(slvFavorites), static_cast<QAbstractItemView*>(slvDetail)})
        SetUpView(view);
    slvDetail->header()->resizeSection(0, 180);   // names first: the other columns may scroll
    // Because of this shared model, SelectedPaths reads slvFavorites' selection whichever view is
    // shown.
    slvDetail->setSelectionModel(slvFavorites->selectionModel());   // one selection, whatever the style
    Model->sort(0, Qt::AscendingOrder);

    stack_ = new QStackedWidget(this);
    stack_->addWidget(slvFavorites);
    stack_->addWidget(slvDetail);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    // CreateMenu must run before ApplyViewStyle, which reads its actions, and CreateEmptyHint
    // before OpenFolder, whose UpdateEmptyHint uses the label.
    CreateMenu();
    CreateEmptyHint();
    // No style action is checked yet, so this returns at once and the stack shows slvFavorites,
    // the first widget added.
    ApplyViewStyle();
    OpenFolder(folder_);
}

// The model and its reading thread go before the icon provider they use.
TFrameFavoritos::~TFrameFavoritos()
{
    // The filters come off first because eventFilter dereferences both views and their viewports;
    // an event reaching it while one view is already deleted would touch a dead widget.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(slvFavorites), static_cast<QAbstractItemView*>(slvDetail)}) {
        view->removeEventFilter(this);
        view->viewport()->removeEventFilter(this);
    }
    delete slvFavorites;
    delete slvDetail;
    delete Model;
}

void TFrameFavoritos::SetUpView(QAbstractItemView* view)
{
    view->setModel(Model);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // F2 or a click on an item that is already selected starts a rename.
    view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setDragEnabled(true);
    view->viewport()->setAcceptDrops(true);
    view->setDropIndicatorShown(false);
    view->installEventFilter(this);
    // Drag and drop events arrive at the viewport and keys at the view, so eventFilter watches
    // both.
    view->viewport()->installEventFilter(this);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { pmFavorites->popup(view->viewport()->mapToGlobal(pos)); });
    connect(view, &QAbstractItemView::activated, this, &TFrameFavoritos::Activated);
}

// The hint lies over the views without taking their clicks, drops or menu: the view under it gets
// them. It shows only once the model has read the folder, so a full folder never flashes it while
// its entries load.
void TFrameFavoritos::CreateEmptyHint()
{
    lblEmptyHint = new QLabel(QStringLiteral("Arrastre aquí archivos o vínculos para guardarlos en Mis Procesos"), this);
    lblEmptyHint->setObjectName(QStringLiteral("lblEmptyHint"));
    lblEmptyHint->setAlignment(Qt::AlignCenter);
    lblEmptyHint->setWordWrap(true);
    lblEmptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette grey = lblEmptyHint->palette();
    // The hint takes the palette's placeholder colour so that it reads as grey text.
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    lblEmptyHint->setPalette(grey);
    lblEmptyHint->hide();
    connect(Model, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
        // Paths are cleaned so that the model's form and filePath's form compare equal in
        // ShowsEmptyFolder.
        readFolders_.insert(QDir::cleanPath(path));
        UpdateEmptyHint();
    });
    connect(Model, &QAbstractItemModel::rowsInserted, this, &TFrameFavoritos::UpdateEmptyHint);
    connect(Model, &QAbstractItemModel::rowsRemoved, this, &TFrameFavoritos::UpdateEmptyHint);
    connect(Model, &QAbstractItemModel::modelReset, this, &TFrameFavoritos::UpdateEmptyHint);
    connect(Model, &QAbstractItemModel::layoutChanged, this, &TFrameFavoritos::UpdateEmptyHint);
}

bool TFrameFavoritos::ShowsEmptyFolder() const
{
    const QModelIndex root = slvFavorites->rootIndex();
    // A folder just opened but not yet read counts as not empty, even though it has no rows yet.
    return readFolders_.contains(QDir::cleanPath(Model->filePath(root))) && Model->rowCount(root) == 0;
}

void TFrameFavoritos::UpdateEmptyHint()
{
    // Inset by 12 on each side: in a 300x200 panel the hint covers 276x176 from (12,12).
    lblEmptyHint->setGeometry(rect().adjusted(12, 12, -12, -12));
    lblEmptyHint->setVisible(ShowsEmptyFolder());
    // Raised each time so that it stays above the stack.
    lblEmptyHint->raise();
}

void TFrameFavoritos::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    lblEmptyHint->setGeometry(rect().adjusted(12, 12, -12, -12));
}

void TFrameFavoritos::CreateMenu()
{
    pmFavorites = new QMenu(this);
    pmFavorites->setObjectName(QStringLiteral("pmFavorites"));
    miOpen = pmFavorites->addAction(QStringLiteral("Abrir"));
    miOpen->setObjectName(QStringLiteral("miOpen"));
    QFont bold = miOpen->font();
    bold.setBold(true);   // what a double-click does
    miOpen->setFont(bold);
    connect(miOpen, &QAction::triggered, this, [this] {
        const QModelIndex current = ActiveView()->currentIndex();
        // Opens the current index of whichever view is shown, not the whole selection.
        if (current.isValid()) Activated(current);
    });
    miDelete = pmFavorites->addAction(QStringLiteral("Eliminar"));
    miDelete->setObjectName(QStringLiteral("miDelete"));
    miDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    miDelete->setShortcutContext(Qt::WidgetShortcut);   // shown in the menu; the views answer the key
    connect(miDelete, &QAction::triggered, this, [this] { DeleteSelection(); });
    // The enabled state is recomputed from the live selection each time the menu opens.
    connect(pmFavorites, &QMenu::aboutToShow, this, [this] { UpdateMenuActions(); });
    pmFavorites->addSeparator();
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    auto add = [&](const char* name, const QString& text) {
        auto* action = pmFavorites->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this] { ApplyViewStyle(); });
        return action;
    };
    miLargeIcons = add("miLargeIcons", QStringLiteral("Iconos grandes"));
    miSmallIcons = add("miSmallIcons", QStringLiteral("Iconos pequeños"));
    miList = add("miList", QStringLiteral("Lista"));
    miDetail = add("miDetail", QStringLiteral("Detalle"));
}

void TFrameFavoritos::ApplyViewStyle()
{
    // Detail only switches the stack; the list view keeps its last settings for when it returns.
    if (miDetail->isChecked()) {
        stack_->setCurrentWidget(slvDetail);
        return;
    }
    if (!miLargeIcons->isChecked() && !miSmallIcons->isChecked() && !miList->isChecked())
        return;
    stack_->setCurrentWidget(slvFavorites);
    const bool large = miLargeIcons->isChecked();
    // Small icons and Lista both use ListMode at 16 pixels; they differ only in flow: rows that
    // wrap versus columns that wrap.
    slvFavorites->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    slvFavorites->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    // An empty size removes the 88x64 grid that large icons use.
    slvFavorites->setGridSize(large ? QSize(88, 64) : QSize());
    slvFavorites->setFlow(miList->isChecked() ? QListView::TopToBottom : QListView::LeftToRight);
    slvFavorites->setWrapping(true);
    slvFavorites->setResizeMode(QListView::Adjust);
    slvFavorites->setMovement(QListView::Static);
    slvFavorites->setWordWrap(large);
}

QAbstractItemView* TFrameFavoritos::ActiveView() const
{
    return qobject_cast<QAbstractItemView*>(stack_->currentWidget());
}

fs::path TFrameFavoritos::CurrentRootFolder() const
{
    const QString path = Model->filePath(slvFavorites->rootIndex());
    // An invalid root index gives an empty path, and then the favourites folder itself stands in.
    return path.isEmpty() ? folder_ : fs::path(path.toStdString());
}

void TFrameFavoritos::OpenFolder(const fs::path& folder)
{
    // Only the favourites folder or a folder below it is opened, so Backspace or a dropped path
    // cannot lead the view outside.
    if (folder_.empty() || !PathInside(folder, folder_))
        return;
    const QModelIndex root = Model->index(PathText(folder));
    slvFavorites->setRootIndex(root);
    slvDetail->setRootIndex(root);
    // Clearing the selection keeps Delete from acting on entries of the folder just left.
    slvFavorites->selectionModel()->clearSelection();
    UpdateEmptyHint();
}

void TFrameFavoritos::Activated(const QModelIndex& index)
{
    if (index.isValid()) OpenEntry(Model->filePath(index).toStdString());
}

void TFrameFavoritos::OpenEntry(const fs::path& path)
{
    std::error_code ec;
    // A stat error counts as not a folder, so the entry goes on to OpenFailure, which can report
    // it.
    if (fs::is_directory(path, ec)) {
        OpenFolder(path);
        return;
    }
    std::string failure;
    try {
        // An empty string means it opened; a thrown message becomes the reason shown.
        failure = OpenFailure(path);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty())
        ShowFailure("No se pudo abrir \"" + path.filename().string() + "\": " + failure);
}

// A click in the icon and list views selects the name's cell alone, not the whole row of the
// model's columns: an entry is selected when its name is.
std::vector<fs::path> TFrameFavoritos::SelectedPaths() const
{
    std::vector<fs::path> paths;
    // In the detail view a selected row yields one index per column; keeping column 0 gives each
    // entry once.
    for (const QModelIndex& index : slvFavorites->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            paths.emplace_back(Model->filePath(index).toStdString());
    return paths;
}

void TFrameFavoritos::UpdateMenuActions()
{
    const bool selected = !SelectedPaths().empty();
    // Abrir also needs a current index, because it opens that index rather than the selection.
    miOpen->setEnabled(selected && ActiveView()->currentIndex().isValid());
    miDelete->setEnabled(selected);
}

void TFrameFavoritos::DeleteSelection()
{
    const std::vector<fs::path> paths = SelectedPaths();
    if (paths.empty())
        return;
    std::vector<std::string> names;
    for (const fs::path& path : paths)
        names.push_back(path.filename().string());
    if (AskDelete(names))
        ShowFailure(MoveFailureText(MoveToTrash(paths), true));
}

bool TFrameFavoritos::AskDelete(const std::vector<std::string>& names)
{
    if (options_.askDelete)
        return options_.askDelete(names);
    const QString text = names.size() == 1
                             ? QStringLiteral("¿Desea enviar \"%1\" a la papelera?").arg(QString::fromStdString(names[0]))
                             : QStringLiteral("¿Desea enviar estos %1 elementos a la papelera?").arg(names.size());
    return QMessageBox::question(this, QStringLiteral("Favoritos"), text) == QMessageBox::Yes;
}

void TFrameFavoritos::ShowFailure(const std::string& text)
{
    // An empty text is neither logged nor shown.
    if (text.empty())
        return;
    // Logged before it is shown, whether to the callback or to the box.
    LogFile().WriteLog(ltFail, "TFrameFavoritos: " + text);
    if (options_.showFailure)
        options_.showFailure(text);
    else
        QMessageBox::warning(this, QStringLiteral("Favoritos"), QString::fromStdString(text));
}

bool TFrameFavoritos::AskReplace(const std::string& name)
{
    if (options_.askReplace)
        return options_.askReplace(name);
    return QMessageBox::question(this, QStringLiteral("Favoritos"),
                                 QStringLiteral("Ya existe \"%1\" en la carpeta. ¿Desea reemplazarlo?")
                                     .arg(QString::fromStdString(name))) == QMessageBox::Yes;
}

bool TFrameFavoritos::DropMimeData(const QMimeData* data)
{
    if (!data || !data->hasUrls() || folder_.empty())
        return false;
    const auto ask = [this](const std::string& name) { return AskReplace(name); };
    std::vector<fs::path> files;
    // Addresses that are not local files are dropped whenever at least one local file is present.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.emplace_back(url.toLocalFile().toStdString());
    const fs::path root = CurrentRootFolder();
    if (files.empty()) {
        // With no local file, only the first address becomes a shortcut, in the folder shown now.
        const QUrl link = data->urls().constFirst();
        return WriteInternetShortcut(root, LinkTitle(data, link).toStdString(),
                                     link.toString(QUrl::FullyEncoded).toStdString(), ask);
    }
    bool moved = false;
    const std::vector<MoveOutcome> outcomes = MoveIntoFolder(files, root, ask);
    // True when at least one entry moved; the failures are still told below.
    for (const auto& outcome : outcomes)
        moved = moved || outcome.moved;
    ShowFailure(MoveFailureText(outcomes, false));
    return moved;
}

bool TFrameFavoritos::eventFilter(QObject* watched, QEvent* event)
{
    // Drag and drop are handled only on the viewports; keys only on the views themselves.
    const bool viewport = watched == slvFavorites->viewport() || watched == slvDetail->viewport();
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (viewport) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Drags from either view fall through to the view's own handling; only outside drags
            // carrying addresses are accepted here.
            if (drag->mimeData()->hasUrls() && drag->source() != slvFavorites && drag->source() != slvDetail) {
                drag->acceptProposedAction();
                return true;
            }
        }
        break;
    case QEvent::Drop:
        if (viewport) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->source() != slvFavorites && drop->source() != slvDetail) {
                drop->setDropAction(Qt::CopyAction);   // the source must not delete what we moved
                drop->accept();
                try {
                    DropMimeData(drop->mimeData());
                } catch (const std::exception& error) {
                    // Nothing was half-moved: each entry is staged before it takes its name.
                    ShowFailure(std::string("No se pudo completar lo soltado en Favoritos: ") + error.what());
                }
            }
            // Every drop on a viewport stops here, including drops from the views themselves, so
            // the view's own drop handling never runs.
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (!viewport) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete) {
                DeleteSelection();
                return true;
            }
            // Goes up one level while below the favourites folder: from <folder>/A/B it opens
            // <folder>/A, and at the top Backspace passes on to the view.
            if (key == Qt::Key_Backspace && CurrentRootFolder() != folder_) {
                OpenFolder(CurrentRootFolder().parent_path());
                return true;
            }
        }
        break;
    default:
        break;
    }
    // Other events and unhandled keys go on to the base filter.
    return QWidget::eventFilter(watched, event);
}

} // namespace kv::launcher
