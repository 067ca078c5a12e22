/*
 * Builds the modules panel: a shortcut bar with one sheet per module, each holding a list of that
 * module's recent items, above a shortcut list with one item per module. SetModules rebuilds both
 * from the entries in order and ties them together by module number. A module item's Data and its
 * group's entry carry the same number, so a click on the list finds the group through
 * GroupIndexOfModule. Each group's RecentList holds the items; refreshLinks redraws its view and
 * saveRecent writes it to the settings given by setSettings.
 */
#include "launcher/ui/TModuleGroups.h"

#include "launcher/core/MenuPlatformAdapter.h"
#include "launcher/ui/MenuImages.h"
#include "launcher/ui/TMenuTreeView.h"
#include "platform/log/TLogFile.h"
#include "runtime/ini/IniFile.h"
#include "uikit/ImageList.h"
#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutList.h"
#include "uikit/ShortcutSheet.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace kv::launcher {

namespace {

// Item data role holding a recent link's process number, read back when the item is clicked.
constexpr int ProcessNumberRole = Qt::UserRole + 1;

QIcon iconOf(const uikit::TImageList* images, int index)
{
    // Without an image list the item gets an empty icon and no lookup is made.
    return images ? images->Icon(index) : QIcon();
}

// The navigation pane's dark grey: the module list's sheet and each group's sheet are painted in it,
// so the panel reads as one pane below the tabs.
QColor PaneColour()
{
    return QColor(0x6d, 0x6d, 0x6d);
}

// A group's recent items in the module list's white on the pane's grey, with no frame of their
// own. An empty list says so in small grey text rather than showing a blank box.
class RecentLinksView : public QListWidget {
public:
    // Base and Window take the pane grey so the list shows no white box. The selection uses that
    // grey lightened by 35 percent, with white text.
    explicit RecentLinksView(QWidget* parent) : QListWidget(parent)
    {
        setFrameShape(QFrame::NoFrame);
        QPalette pane = palette();
        pane.setColor(QPalette::Base, PaneColour());
        pane.setColor(QPalette::Window, PaneColour());
        pane.setColor(QPalette::Text, Qt::white);
        pane.setColor(QPalette::Highlight, PaneColour().lighter(135));
        pane.setColor(QPalette::HighlightedText, Qt::white);
        setPalette(pane);
    }

protected:
    // A single click starts an item (the pane's links are links). The second press of the usual
    // double-click is no new click: running rebuilds the list between the two presses, so the view
    // would take it, with its release, for a fresh click and start the item a second time.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Consumed without calling the base, so no second itemClicked is emitted. The flag makes
        // the next release consumed as well.
        event->accept();
        swallowRelease_ = true;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only the release right after a double-click is swallowed, and exchange resets the flag
        // so later clicks go through.
        if (std::exchange(swallowRelease_, false)) {
            event->accept();
            return;
        }
        QListWidget::mouseReleaseEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QListWidget::paintEvent(event);
        // The hint is drawn only over an empty list, after the base has painted the background.
        if (count() > 0) return;
        QPainter painter(viewport());
        QFont smaller = font();
        // A font sized in pixels has no point size, so it keeps its size.
        if (smaller.pointSizeF() > 0) smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
        painter.setFont(smaller);
        painter.setPen(QColor(0xc8, 0xc8, 0xc8));
        // Six pixels of inset keep the wrapped text off the edges.
        painter.drawText(viewport()->rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("Sin elementos recientes"));
    }

private:
    bool swallowRelease_ = false;
};

} // namespace

// One module's group: its entry, the bar sheet that shows it, the recent items view on that sheet
// (a child of the sheet), and the recent items behind that view.
struct TModuleGroups::GroupState {
    ModuleGroupEntry entry;
    uikit::TShortcutSheet* sheet = nullptr;
    QListWidget* links = nullptr;
    RecentList recent;
};

TModuleGroups::TModuleGroups(uikit::TImageList* largeImages, uikit::TImageList* smallImages, QWidget* parent)
    : QWidget(parent), largeImages_(largeImages), smallImages_(smallImages)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    bar_ = new uikit::TShortcutBar(this);
    bar_->setObjectName(QStringLiteral("modulesBar"));
    // The bar takes three parts of the height and the module list's sheet takes two.
    layout->addWidget(bar_, 3);

    // The module list lives in a plain dark sheet of its own, which it fills (the kit's list fills
    // only a bar's sheet by itself).
    auto* listSheet = new QWidget(this);
    listSheet->setObjectName(QStringLiteral("moduleListSheet"));
    listSheet->setAutoFillBackground(true);
    QPalette dark = listSheet->palette();
    dark.setColor(QPalette::Window, PaneColour());
    listSheet->setPalette(dark);
    listSheet->setMinimumHeight(120);
    moduleList_ = new uikit::TShortcutList(listSheet);
    auto* sheetLayout = new QVBoxLayout(listSheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(moduleList_);
    moduleList_->setObjectName(QStringLiteral("moduleList"));
    moduleList_->setLargeImages(largeImages_);
    moduleList_->setSmallImages(smallImages_);
    moduleList_->setStyle(uikit::ssSmallImages);
    moduleList_->setAllowReorder(false);
    moduleList_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(listSheet, 2);

    connect(bar_, &uikit::TShortcutBar::OnChange, this, [this] {
        // building_ is set while SetModules removes and adds sheets, so those changes emit no
        // activeModuleChanged.
        if (!building_) emit activeModuleChanged(ActiveModule());
    });
    connect(moduleList_, &uikit::TShortcutList::OnClick, this, [this] {
        // Data holds the module number. A number with no group gives -1, which SetActiveGroupIndex
        // ignores.
        if (const uikit::TShortcutItem* item = moduleList_->ClickedItem())
            SetActiveGroupIndex(GroupIndexOfModule(item->Data));
    });
    connect(moduleList_, &QWidget::customContextMenuRequested, this, &TModuleGroups::showModuleListMenu);
}

TModuleGroups::~TModuleGroups() = default;

void TModuleGroups::setSettings(std::shared_ptr<IniFile> settings, std::string companyId)
{
    settings_ = std::move(settings);
    companyId_ = std::move(companyId);
}

void TModuleGroups::SetModules(const std::vector<ModuleGroupEntry>& modules)
{
    building_ = true;
    for (auto& group : groups_) {
        // Each sheet leaves the bar before it is deleted, and its links view goes with it as its
        // child.
        bar_->RemoveSheet(group->sheet);
        delete group->sheet;
    }
    groups_.clear();
    moduleList_->Items().BeginUpdate();
    moduleList_->Items().Clear();
    for (const ModuleGroupEntry& entry : modules) {
        auto group = std::make_unique<GroupState>();
        group->entry = entry;
        group->sheet = new uikit::TShortcutSheet(bar_);
        group->sheet->setCaption(QString::fromStdString(entry.caption));
        group->sheet->setShortcutBar(bar_);
        auto* sheetLayout = new QVBoxLayout(group->sheet);
        sheetLayout->setContentsMargins(2, 2, 1, 1);
        // The panel filters every sheet's events, so its eventFilter can paint the sheet flat.
        group->sheet->installEventFilter(this);
        group->links = new RecentLinksView(group->sheet);
        group->links->setObjectName(QStringLiteral("recent%1").arg(entry.number));
        // Icons take the small image list's size, or 16 by 16 when there is no list.
        group->links->setIconSize(smallImages_ ? QSize(smallImages_->Width(), smallImages_->Height()) : QSize(16, 16));
        group->links->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* clear = new QAction(QStringLiteral("Borrar recientes"), group->links);
        connect(clear, &QAction::triggered, this, &TModuleGroups::ClearActiveRecentItems);
        group->links->addAction(clear);
        // The module number is captured by value, so each view's handler reports its own module.
        const std::int32_t module = entry.number;
        connect(group->links, &QListWidget::itemClicked, this, [this, module](QListWidgetItem* item) {
            emit recentLinkClicked(module, item->data(ProcessNumberRole).toInt());
        });
        sheetLayout->addWidget(group->links);

        uikit::TShortcutItem* item = moduleList_->Items().Add();
        item->setCaption(QString::fromStdString(entry.caption));
        item->setImageIndex(entry.imageIndex);
        // Data ties the item to its group through GroupIndexOfModule.
        item->Data = entry.number;
        groups_.push_back(std::move(group));
    }
    moduleList_->Items().EndUpdate();
    building_ = false;
}

const ModuleGroupEntry& TModuleGroups::Group(int index) const
{
    // at() throws std::out_of_range for an index outside the groups.
    return groups_.at(static_cast<std::size_t>(index))->entry;
}

int TModuleGroups::GroupIndexOfModule(std::int32_t moduleNumber) const
{
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i]->entry.number == moduleNumber) return static_cast<int>(i);
    return -1;
}

int TModuleGroups::ActiveGroupIndex() const
{
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i]->sheet == bar_->ActiveSheet()) return static_cast<int>(i);
    return -1;
}

void TModuleGroups::SetActiveGroupIndex(int index)
{
    if (index < 0 || index >= GroupCount()) return;
    bar_->setActiveSheet(groups_[static_cast<std::size_t>(index)]->sheet);
}

std::int32_t TModuleGroups::ActiveModule() const
{
    const int index = ActiveGroupIndex();
    return index < 0 ? 0 : Group(index).number;
}

const RecentList& TModuleGroups::Recent(int groupIndex) const
{
    return groups_.at(static_cast<std::size_t>(groupIndex))->recent;
}

QListWidget* TModuleGroups::LinksView(int groupIndex) const
{
    return groups_.at(static_cast<std::size_t>(groupIndex))->links;
}

void TModuleGroups::AddProgramToRecentItems(int groupIndex, std::int32_t processNumber, RecentMode mode,
                                            std::int32_t imageIndex, std::string caption)
{
    try {
        GroupState& group = *groups_.at(static_cast<std::size_t>(groupIndex));
        // The describer is asked only for an item not yet listed that came with no caption. Its
        // answer replaces both the caption and the image.
        if (!group.recent.Contains(processNumber) && caption.empty() && DescribeItem) {
            if (auto described = DescribeItem(group.entry.number, processNumber)) {
                caption = described->caption;
                imageIndex = described->imageIndex;
            }
        }
        // A new item still without a caption is dropped. One already listed goes on to Add even
        // with an empty caption.
        if (!group.recent.Contains(processNumber) && caption.empty()) return;
        // Add reports whether the list must be written back; the view is redrawn either way.
        const bool save = group.recent.Add({processNumber, caption, imageIndex}, mode);
        refreshLinks(group);
        if (save) saveRecent(group);
    } catch (const std::exception& error) {
        LogFile().WriteException(ltFail, "Error en TfrmMenuKovex.AddProgramToRecentItems", error);
    }
}

void TModuleGroups::LoadRecentItems(int groupIndex)
{
    // Without settings, or for an index outside the groups, nothing is read.
    if (!settings_ || groupIndex < 0 || groupIndex >= GroupCount()) return;
    const std::int32_t module = Group(groupIndex).number;
    // Each stored link goes through AddProgramToRecentItems in FromSettings mode, so
    // RecentList::Add decides its place and whether to save.
    for (const RecentLink& link : kv::launcher::LoadRecentItems(*settings_, module, companyId_))
        AddProgramToRecentItems(groupIndex, link.processNumber, RecentMode::FromSettings, link.imageIndex,
                                link.caption);
}

void TModuleGroups::ClearActiveRecentItems()
{
    const int index = ActiveGroupIndex();
    // With no active group the action does nothing.
    if (index < 0) return;
    GroupState& group = *groups_[static_cast<std::size_t>(index)];
    group.recent.Clear();
    refreshLinks(group);
    // The list and its view are emptied even without settings; only erasing the stored section
    // needs them.
    if (settings_) EraseRecentItems(*settings_, group.entry.number, companyId_);
}

void TModuleGroups::refreshLinks(GroupState& group)
{
    // The view is rebuilt from scratch in the list's order each time.
    group.links->clear();
    for (const RecentLink& link : group.recent.Links()) {
        auto* item = new QListWidgetItem(iconOf(smallImages_, link.imageIndex), QString::fromStdString(link.caption));
        // The tooltip repeats the caption, so a caption cut off by the width can still be read.
        item->setToolTip(item->text());
        item->setData(ProcessNumberRole, link.processNumber);
        group.links->addItem(item);
    }
}

void TModuleGroups::saveRecent(const GroupState& group)
{
    if (settings_) SaveRecentItems(*settings_, group.entry.number, companyId_, group.recent.Links());
}

// A group's sheet is painted flat in the pane's colour: the kit's sheet draws a black edge at its
// left and top beside flat tabs, which around the recent items read as a sunken box.
bool TModuleGroups::eventFilter(QObject* watched, QEvent* event)
{
    // Paint events of the sheets are handled here and consumed, so the sheet's own painting never
    // runs. Other events, and other watched objects, go to the base.
    if (event->type() == QEvent::Paint) {
        for (const auto& group : groups_) {
            if (group->sheet != watched) continue;
            QPainter painter(group->sheet);
            painter.fillRect(group->sheet->rect(), PaneColour());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TModuleGroups::FillModuleListMenu(QMenu& menu)
{
    // Clearing first lets the same menu be filled again without duplicate entries.
    menu.clear();
    // The action group, a child of the menu, makes the two style entries exclusive.
    auto* choice = new QActionGroup(&menu);
    auto addStyle = [&](const char* caption, uikit::TShortcutStyle style) {
        QAction* action = menu.addAction(QString::fromUtf8(caption));
        action->setCheckable(true);
        action->setChecked(moduleList_->Style() == style);
        action->setActionGroup(choice);
        // The list is the connection's context, so the connection ends when the list is deleted.
        connect(action, &QAction::triggered, moduleList_, [list = moduleList_, style] { list->setStyle(style); });
    };
    addStyle("Iconos &Grandes", uikit::ssLargeImages);
    addStyle("Iconos &Pequeños", uikit::ssSmallImages);
}

void TModuleGroups::showModuleListMenu(QPoint at)
{
    QMenu menu(this);
    FillModuleListMenu(menu);
    // The point is given in the list's coordinates. The menu lives on the stack and exec blocks
    // until it closes.
    menu.exec(moduleList_->mapToGlobal(at));
}

RecentLink RecentLinkForNode(const TMenuTreeView& tree, const IMenuNode& node)
{
    RecentLink link;
    const TMenuItemData* data = node.Data();
    // A node with no record gives process number 0.
    link.processNumber = data ? ProcessNumberOf(data->ProcessNumber) : 0;
    NodePathText(node, '\\', "", link.caption, false);
    link.caption = WithoutEmptyPath(std::move(link.caption));
    // The picture comes from the node's root folder, offset by ModuleImageCount. For example, a
    // root with branch index 2 gives ModuleImageCount + 2.
    link.imageIndex = tree.BranchImageOf(TMenuTreeView::RootOf(node)) + ModuleImageCount;
    return link;
}

} // namespace kv::launcher
