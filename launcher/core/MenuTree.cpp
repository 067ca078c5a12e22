/*
 * Keeps a menu tree in memory: ParseMenuLines turns tab-indented text into depth and text pairs,
 * and LoadFromLines turns each pair into a node owned by one vector in line order, linking it to
 * the latest node one level up. Parent links are plain pointers into that same vector, so they
 * stay valid only until the next Clear or LoadFromLines. The update counter is only counted here,
 * and no view repaints.
 */
#include "launcher/core/MenuTree.h"

#include "runtime/core/Exceptions.h"

#include <algorithm>
#include <string>

namespace kv::launcher {

// The parent is not owned; the tree's vector owns every node, and each node owns its attached
// data.
class TMenuTree::MenuNode : public IMenuNode {
public:
    MenuNode(std::string text, int level, MenuNode* parent) : text_(std::move(text)), level_(level), parent_(parent) {}

    std::string Text() const override { return text_; }
    int Level() const override { return level_; }
    IMenuNode* Parent() const override { return parent_; }
    TMenuItemData* Data() const override { return data_.get(); }
    void SetData(std::unique_ptr<TMenuItemData> data) override { data_ = std::move(data); }
    // After the move the node's data is null, so a second call returns null.
    std::unique_ptr<TMenuItemData> TakeData() override { return std::move(data_); }

private:
    std::string text_;
    int level_;
    MenuNode* parent_;
    std::unique_ptr<TMenuItemData> data_;
};

std::vector<MenuLine> ParseMenuLines(std::string_view text)
{
    std::vector<MenuLine> lines;
    // Starting at -1 caps the first line's depth at 0, so the first line is always a root,
    // whatever its tabs.
    int previousDepth = -1;
    std::size_t start = 0;
    // A final line end adds no empty line: "A\n" gives one line, while "A\n\n" gives two, the
    // second one empty.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The next start is taken before `end` is replaced, so the last line without a line end
        // still stops the loop.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Drops the CR of a CR LF end, so both kinds of line end give the same text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::size_t tabs = line.find_first_not_of('\t');
        // An empty line, or one made only of tabs, gets empty text at the depth of its tabs.
        if (tabs == std::string_view::npos) tabs = line.size();
        // The tab count is capped before the cast to int so it cannot overflow, then limited to
        // one below the line before. For example, "A" then "\t\t\tB" gives B depth 1, and a first
        // line "\tX" gets depth 0.
        const int depth = std::min(static_cast<int>(std::min<std::size_t>(tabs, 1u << 20)), previousDepth + 1);
        lines.push_back({depth, std::string(line.substr(tabs))});
        previousDepth = depth;
        start = next;
    }
    return lines;
}

TMenuTree::TMenuTree() = default;
TMenuTree::~TMenuTree() = default;

void TMenuTree::Clear()
{
    nodes_.clear();
}

void TMenuTree::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the count never goes below zero.
    if (updateCount_ > 0) --updateCount_;
}

void TMenuTree::LoadFromLines(std::string_view text)
{
    // The old nodes and their data are destroyed first, so references from earlier Node calls no
    // longer hold.
    nodes_.clear();
    // The latest node of each depth: a line's parent is the latest node one level up.
    std::vector<MenuNode*> latest;
    for (auto& line : ParseMenuLines(text)) {
        // `latest` always has an entry at depth-1, because a depth is at most one more than the
        // previous depth, and `latest` was resized to hold that depth.
        MenuNode* parent = line.depth > 0 ? latest[static_cast<std::size_t>(line.depth) - 1] : nullptr;
        nodes_.push_back(std::make_unique<MenuNode>(std::move(line.text), line.depth, parent));
        // Resizing drops the entries of deeper levels, so a later line can never attach to a
        // branch that has already closed.
        latest.resize(static_cast<std::size_t>(line.depth) + 1);
        latest.back() = nodes_.back().get();
    }
}

IMenuNode& TMenuTree::Node(std::size_t index)
{
    // The exception's message carries the bad index.
    if (index >= nodes_.size()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *nodes_[index];
}

} // namespace kv::launcher
