// Running menu items: from the tree (double-click, Enter, F4, "Ab&rir", "Abrir buscando...") and
// from the recent items of the modules bar.

#include "launcher/ui/TMainWindowModules.h"

#include "launcher/core/LostConnection.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

#include <QAction>

namespace kv::launcher {

namespace {

constexpr std::int32_t RunErrorIcon = 80;

// The folder, program and parameters of the item, then the reason on a line of its own (a lost
// connection's in Spanish).
std::string RunErrorDetail(const TMenuItemData& record, const std::string& reason)
{
    // A backslash is appended unless one is already there. For example, Folder "C:\prog",
    // ProgramFile "a.exe" and Parameters "/x" give "C:\prog\a.exe /x", then "\r(" plus the reason
    // as ReasonForUser words it, plus ")".
    std::string folder = record.Folder;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder + record.ProgramFile + " " + record.Parameters + "\r(" + ReasonForUser(reason) + ")";
}

// Shown with the tree as owner and no caption.
void ShowRunError(IMenuPlatformAdapter& adapter, const TMenuTreeView& tree, const TMenuItemData& record,
                  const std::exception& error)
{
    // Failing to show the box is swallowed, so a run error never escapes into the Qt slot that
    // started the run.
    try {
        // The owner is the tree's native window id, narrowed to 32 bits.
        adapter.ShowMessage(static_cast<std::int32_t>(tree.effectiveWinId()),
                            Format("No es posible ejecutar %s", {RunErrorDetail(record, error.what())}), "",
                            RunErrorIcon);
    } catch (...) {
        // Nowhere left to show it.
    }
}

bool HasProcess(const IMenuNode* node)
{
    return node && node->Data() && !node->Data()->ProcessNumber.empty();
}

} // namespace

// The run paths catch their own errors inside RunSelectedItem; help goes through Guarded. Both
// actions are parented to the tree, so they are destroyed with it.
void TMainWindowModules::ConnectTree(TMenuTreeView& tree)
{
    connect(&tree, &TMenuTreeView::runRequested, this, [this, &tree] { RunSelectedItem(tree); });
    connect(&tree, &TMenuTreeView::helpRequested, this, [this, &tree] { Guarded([this, &tree] { ShowItemHelp(tree); }); });
    auto* open = new QAction(QStringLiteral("Ab&rir"), &tree);
    open->setObjectName("actAbrir");
    connect(open, &QAction::triggered, this, [this, &tree] { RunSelectedItem(tree); });
    auto* openSearching = new QAction(QStringLiteral("Abrir buscando..."), &tree);
    openSearching->setObjectName("actAbrirBuscando");
    connect(openSearching, &QAction::triggered, this, [this, &tree] { RunSelectedItem(tree, true); });
    tree.addAction(open);
    tree.addAction(openSearching);
    // With this policy, a right-click shows exactly the actions added above.
    tree.setContextMenuPolicy(Qt::ActionsContextMenu);
    // Mouse presses and moves reach the viewport, not the tree; eventFilter recovers the tree
    // through the viewport's parent to detect a drag.
    tree.viewport()->installEventFilter(this);
}

void TMainWindowModules::RunCurrentItem()
{
    if (TMenuTreeView* tree = TreeOf(currentModule_)) RunSelectedItem(*tree);
}

void TMainWindowModules::ShowCurrentItemHelp()
{
    TMenuTreeView* tree = TreeOf(currentModule_);
    // F1 acts only while the current tree has the focus.
    if (tree && tree->hasFocus()) ShowItemHelp(*tree);
}

void TMainWindowModules::RunMenuItem(const TMenuItemData& record, RecentMode mode)
{
    const std::int32_t processNumber = ProcessNumberOf(record.ProcessNumber);
    adapter_.RunProgram(text::trim(record.ProgramFile), record.Parameters, 0, searchMode_, processNumber);
    const int group = groups_->ActiveGroupIndex();
    // A recent item is recorded only if RunProgram returned without throwing. With no active group
    // (index -1), nothing is recorded.
    if (group >= 0) groups_->AddProgramToRecentItems(group, processNumber, mode, 0, {});
}

void TMainWindowModules::RunSelectedItem(TMenuTreeView& tree, bool searching)
{
    const IMenuNode* node = tree.SelectedNode();
    if (!HasProcess(node)) return;
    // The record is copied because the node may be gone once the run returns, and the error box
    // still needs the record.
    const TMenuItemData record = *node->Data();   // running may rebuild the tree
    // Search mode lasts only for this one run; RunMenuItem reads it, and it is reset below whether
    // the run succeeded or failed.
    searchMode_ = searching;
    try {
        RunMenuItem(record, RecentMode::FromTree);
    } catch (const std::exception& error) {
        ShowRunError(adapter_, tree, record, error);
    }
    searchMode_ = false;
}

void TMainWindowModules::RunRecentItem(std::int32_t moduleNumber, std::int32_t processNumber)
{
    TMenuTreeView* tree = TreeOf(moduleNumber);
    IMenuNode* node = tree ? tree->FindByProcessNumber(processNumber) : nullptr;
    if (!node || !node->Data()) return;
    // A folder in the recent items is not run: its node is looked up again by path and selected.
    if (node->Data()->IsFolder()) {
        tree->SelectNode(tree->FindByPath(node->Data()->Description), false);
        return;
    }
    // The item is selected first so the tree shows what was run. searchMode_ stays false here, so
    // recent items always run normally.
    tree->SelectNode(node, false);
    const TMenuItemData record = *node->Data();
    try {
        RunMenuItem(record, RecentMode::FromRecent);
    } catch (const std::exception& error) {
        ShowRunError(adapter_, *tree, record, error);
    }
}

} // namespace kv::launcher
