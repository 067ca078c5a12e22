#pragma once
// The "Módulos" panel: a shortcut bar with one sheet (group) per module of the company, each
// listing the module's recent items, and below it the shortcut list of the modules (one item per
// module; its pop-up switches large and small icons). Picking a sheet or a module item makes that
// module active. The recent items are kept in the user's settings file per company once
// setSettings has named it. The sheets are painted flat in the pane's dark grey, like the module
// list; a group with no recent items says "Sin elementos recientes".

#include "launcher/ui/RecentItems.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QMenu;

namespace kv {
class IniFile;
}
namespace kv::uikit {
class TImageList;
class TShortcutBar;
class TShortcutList;
class TShortcutSheet;
}

namespace kv::launcher {

class IMenuNode;
class TMenuTreeView;

struct ModuleGroupEntry {
    std::int32_t number = 0;
    std::string caption;
    std::int32_t imageIndex = -1;
};

class TModuleGroups : public QWidget {
    Q_OBJECT
public:
    TModuleGroups(uikit::TImageList* largeImages, uikit::TImageList* smallImages, QWidget* parent = nullptr);
    ~TModuleGroups() override;

    // The file and company the recent items are read from and saved to; none: nothing is kept.
    void setSettings(std::shared_ptr<IniFile> settings, std::string companyId);

    // Replaces every group (and module item) by one per entry, in order; no group is active after.
    void SetModules(const std::vector<ModuleGroupEntry>& modules);
    int GroupCount() const noexcept { return static_cast<int>(groups_.size()); }
    const ModuleGroupEntry& Group(int index) const;
    int GroupIndexOfModule(std::int32_t moduleNumber) const;
    // -1 when no group is active.
    int ActiveGroupIndex() const;
    // An index outside the groups changes nothing.
    void SetActiveGroupIndex(int index);
    // The active group's module number; 0 when none is active.
    std::int32_t ActiveModule() const;

    // Gives the caption and image of a menu item that is not in the list yet (the window looks it
    // up in the module's tree); nothing when the item no longer exists.
    std::function<std::optional<RecentLink>(std::int32_t moduleNumber, std::int32_t processNumber)> DescribeItem;

    // Adds or moves the item in the group's list (see RecentList::Add) and, when run from the
    // tree, saves the list. Never raises: a failure is logged.
    void AddProgramToRecentItems(int groupIndex, std::int32_t processNumber, RecentMode mode,
                                 std::int32_t imageIndex, std::string caption);
    // Reads the group's stored items back (once its module's menu is loaded).
    void LoadRecentItems(int groupIndex);
    // "Borrar recientes": empties the active group's list and erases its section.
    void ClearActiveRecentItems();
    const RecentList& Recent(int groupIndex) const;

    uikit::TShortcutBar* Bar() const noexcept { return bar_; }
    uikit::TShortcutList* ModuleList() const noexcept { return moduleList_; }
    QListWidget* LinksView(int groupIndex) const;
    // The module list's pop-up ("Iconos &Grandes", "Iconos &Pequeños"), checked for the style in use.
    void FillModuleListMenu(QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void activeModuleChanged(std::int32_t moduleNumber);
    void recentLinkClicked(std::int32_t moduleNumber, std::int32_t processNumber);

private:
    struct GroupState;
    void refreshLinks(GroupState& group);
    void saveRecent(const GroupState& group);
    void showModuleListMenu(QPoint at);

    uikit::TImageList* largeImages_;
    uikit::TImageList* smallImages_;
    uikit::TShortcutBar* bar_ = nullptr;
    uikit::TShortcutList* moduleList_ = nullptr;
    std::vector<std::unique_ptr<GroupState>> groups_;
    std::shared_ptr<IniFile> settings_;
    std::string companyId_;
    bool building_ = false;
};

// What a recent item shows for a node of a module's tree: its text followed by its folders in
// parentheses, and the picture of its root folder in the window's image list.
RecentLink RecentLinkForNode(const TMenuTreeView& tree, const IMenuNode& node);

} // namespace kv::launcher
