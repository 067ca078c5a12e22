// The in-memory menu tree: tab-indented lines become nodes in line order, each under the latest
// node one level up; a gap in the levels never loses a line.

#include "launcher/core/MenuTree.h"
#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

TEST(MenuTree, LinesGiveDepthsAndTextsInOrder)
{
    struct Case { std::string text; std::vector<std::pair<int, std::string>> lines; };
    for (const auto& c : std::vector<Case>{
             {"Ventas\r\n\tFacturas\r\n\t\tA\r\n\tRemitos\r\nStock\r\n",
              {{0, "Ventas"}, {1, "Facturas"}, {2, "A"}, {1, "Remitos"}, {0, "Stock"}}},
             {"a\nb", {{0, "a"}, {0, "b"}}},                          // LF ends, last line unended
             {"a\r\n\t\t\tb\r\n\tc\r\n", {{0, "a"}, {1, "b"}, {1, "c"}}},   // a jump becomes one level
             {"\t\ta\r\n", {{0, "a"}}},                               // the first line is a root
             {"a\r\n\r\n\tb\r\n", {{0, "a"}, {0, ""}, {1, "b"}}},     // an empty line is a node too
             {"", {}},
         }) {
        std::vector<std::pair<int, std::string>> got;
        for (const auto& line : ParseMenuLines(c.text)) got.emplace_back(line.depth, line.text);
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST(MenuTree, NodesHangUnderTheLatestNodeOneLevelUp)
{
    TMenuTree tree;
    tree.LoadFromLines("Ventas\r\n\tFacturas\r\n\t\tA\r\n\tRemitos\r\nStock\r\n");
    ASSERT_EQ(tree.Count(), 5u);
    EXPECT_EQ(tree.Node(0).Parent(), nullptr);
    EXPECT_EQ(tree.Node(1).Parent(), &tree.Node(0));
    EXPECT_EQ(tree.Node(2).Parent(), &tree.Node(1));
    EXPECT_EQ(tree.Node(3).Parent(), &tree.Node(0));
    EXPECT_EQ(tree.Node(4).Parent(), nullptr);
    EXPECT_EQ(tree.Node(2).Level(), 2);
    EXPECT_THROW(tree.Node(5), EListError);
}

TEST(MenuTree, LoadingReplacesTheNodesAndTheirRecords)
{
    TMenuTree tree;
    tree.LoadFromLines("a\r\nb\r\n");
    tree.Node(1).SetData(std::make_unique<TMenuItemData>());
    tree.LoadFromLines("c\r\n");
    ASSERT_EQ(tree.Count(), 1u);
    EXPECT_EQ(tree.Node(0).Text(), "c");
    EXPECT_EQ(tree.Node(0).Data(), nullptr);
}

} // namespace
} // namespace kv::launcher
