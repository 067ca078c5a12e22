#pragma once
// One module's menu on screen: a QTreeWidget that the platform menu adapter fills through
// IMenuTree, one item per menu line. The window keeps one per module, hidden until its module is
// shown. A double-click on an item's picture or text, Enter and F4 ask the window to run the
// selected item (runRequested); the view itself never runs anything.
//
// Modules own their trees (TModuleObject::MenuTree) while Qt owns widgets by parent, so the tree
// factory hands the module a holder that deletes the view only when the view still exists.

#include "launcher/core/MenuPlatformAdapter.h"

#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kv::uikit {
class TImageList;
}

namespace kv::launcher {

class TMenuTreeView : public QTreeWidget, public IMenuTree {
    Q_OBJECT
public:
    static constexpr int Indent = 19;

    explicit TMenuTreeView(std::int32_t moduleNumber, QWidget* parent = nullptr);
    ~TMenuTreeView() override;

    std::int32_t ModuleNumber() const noexcept { return moduleNumber_; }

    // IMenuTree
    void BeginUpdate() override;
    void EndUpdate() override;
    void LoadFromLines(std::string_view text) override;
    void Clear() override;
    std::size_t Count() const override { return nodes_.size(); }
    IMenuNode& Node(std::size_t index) override;

    // The node's text folded for the menu search (MenuSearch.h), kept from when the tree loaded.
    std::string_view FoldedText(std::size_t index) const;

    // The first node, in tree order, whose record carries this process number; null when none does.
    IMenuNode* FindByProcessNumber(std::int32_t processNumber) const;
    // The node at a stored folder path ("|"-separated node texts, each may be double-quoted): from
    // the first root, each part is looked for among the siblings of its level, descending into the
    // first match. Answers the deepest node matched; null when not even a root matches.
    IMenuNode* FindByPath(std::string_view path) const;

    IMenuNode* SelectedNode() const;
    // Selects the node (expanded when asked), making it current and visible.
    void SelectNode(IMenuNode* node, bool expand);

    // Shows the branch pictures: each node of the first level (and of the second where the module
    // has them) whose text has a folder picture gets that picture, found in `images` at
    // `branchImageBase` plus its branch index (the window's list holds the module pictures first).
    void ApplyBranchImages(const uikit::TImageList& images, int branchImageBase = 0);
    // The folder picture of a node as ApplyBranchImages gave it; NoFolderImage for none.
    int BranchImageOf(const IMenuNode& node) const;
    // The root above the node (the node itself at the first level).
    static const IMenuNode& RootOf(const IMenuNode& node);

    QTreeWidgetItem* ItemOf(const IMenuNode& node) const;
    IMenuNode* NodeOf(const QTreeWidgetItem* item) const;

    // The folders' separated text for the path of a node ("|", double quotes), as stored.
    static std::vector<std::string> SplitPath(std::string_view path);

    // Whether a point of the viewport falls on an item's picture or text (not on its empty row).
    bool HitsItemLabel(QPoint viewportPoint) const;

    // With hot tracking the item under the mouse lights up and a single click (on the button's
    // release) on an item's picture or text asks to run it. Off by default.
    void SetHotTrack(bool on);
    bool HotTrack() const noexcept { return hotTrack_; }

signals:
    void runRequested();
    void helpRequested();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class ViewNode;
    std::int32_t moduleNumber_;
    std::vector<std::unique_ptr<ViewNode>> nodes_;
    int updateCount_ = 0;
    bool hotTrack_ = false;
};

// What the window gives the adapter: makes one hidden view per module inside `panel`, with the
// panel's font size, and calls `connectView` so the window hooks the view's signals.
MenuTreeFactory MakeMenuTreeFactory(QWidget* panel, std::function<void(TMenuTreeView&)> connectView);

// The view behind a module's tree made by that factory; null for any other tree.
TMenuTreeView* MenuTreeViewOf(const TModuleObject& module);

} // namespace kv::launcher
