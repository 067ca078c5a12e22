// The path of a node from its root, as folder nodes describe themselves and as the window shows
// an item's place.

#include "launcher/core/MenuPlatformAdapter.h"

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

TEST(NodePathText, PathsFromTheRoot)
{
    TMenuTree tree;
    tree.LoadFromLines("Ventas\r\n\tInformes\r\n\t\tDiarios\r\n");
    struct Case { std::size_t node; char separator; std::string quote; bool include; std::string prefix; std::string text; };
    for (const auto& c : std::vector<Case>{
             {0, '|', "\"", true, "", "\"Ventas\""},                       // a root alone
             {0, '|', "\"", false, "", "\"Ventas\" ()"},                  // a root without itself
             {0, '|', "", false, "", "Ventas ()"},
             {1, '|', "\"", true, "", "\"Ventas\"|\"Informes\""},
             {2, '|', "\"", true, "", "\"Ventas\"|\"Informes\"|\"Diarios\""},
             {2, '/', "", false, "", "Diarios (Ventas/Informes)"},
             {1, '|', "'", true, "Quendal", "'Quendal'|'Ventas'|'Informes'"},
             {0, '|', "", false, "Quendal", "Ventas (Quendal)"},
         }) {
        std::string text = "antes";
        NodePathText(tree.Node(c.node), c.separator, c.quote, text, c.include, c.prefix);
        EXPECT_EQ(text, c.text) << c.node << " " << c.include << " " << c.prefix;
    }
}

} // namespace
} // namespace kv::launcher
