#pragma once
// The tree that shows one module's menu, as the platform menu adapter fills it: nodes with a text,
// a depth and a parent, each carrying the TMenuItemData the adapter attaches. The adapter loads the
// whole tree at once from tab-indented lines (one node per line, its leading tabs its depth) and
// then walks the nodes in line order. The main window's tree view implements the same interface;
// TMenuTree is the in-memory one.

#include "launcher/core/MenuItemData.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::launcher {

class IMenuNode {
public:
    virtual ~IMenuNode() = default;
    virtual std::string Text() const = 0;
    virtual int Level() const = 0;              // 0 for a root node
    virtual IMenuNode* Parent() const = 0;      // null for a root node
    virtual TMenuItemData* Data() const = 0;    // null until one is attached
    virtual void SetData(std::unique_ptr<TMenuItemData> data) = 0;
    virtual std::unique_ptr<TMenuItemData> TakeData() = 0;
};

class IMenuTree {
public:
    virtual ~IMenuTree() = default;
    // Updates nest; a view repaints when the outermost one ends.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Replaces the nodes by those of the lines (see ParseMenuLines).
    virtual void LoadFromLines(std::string_view text) = 0;
    virtual void Clear() = 0;
    virtual std::size_t Count() const = 0;
    // The nodes in line order (a parent before its children).
    virtual IMenuNode& Node(std::size_t index) = 0;
};

struct MenuLine {
    int depth = 0;
    std::string text;
};

// The lines of a tab-indented text (CR LF or LF ends; the end of the last line is optional). Every
// line is a node, an empty one too, so the nodes stay in step with the rows that wrote them. A line
// indented deeper than one level below the line before it is taken one level below it (the first
// line is a root): a gap in the levels never loses the line.
std::vector<MenuLine> ParseMenuLines(std::string_view text);

class TMenuTree : public IMenuTree {
public:
    TMenuTree();
    ~TMenuTree() override;
    TMenuTree(const TMenuTree&) = delete;
    TMenuTree& operator=(const TMenuTree&) = delete;

    void BeginUpdate() override { ++updateCount_; }
    void EndUpdate() override;
    void LoadFromLines(std::string_view text) override;
    void Clear() override;
    std::size_t Count() const override { return nodes_.size(); }
    IMenuNode& Node(std::size_t index) override;

    int UpdateCount() const noexcept { return updateCount_; }

private:
    class MenuNode;
    std::vector<std::unique_ptr<MenuNode>> nodes_;
    int updateCount_ = 0;
};

} // namespace kv::launcher
