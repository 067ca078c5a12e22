// The menu search without a window: folding, the typed words, matching, the order of the modules,
// the result texts and the drop-down's rows.

#include "launcher/ui/MenuSearch.h"

#include "launcher/core/MenuTree.h"

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

// Only the acute vowels lose their accents; only a to z change case. ñ, ü and the other accents
// stay as they are, whatever the locale.
TEST(MenuSearchFolding, AcuteVowelsBecomePlainAndOnlyAToZAreUpperCased)
{
    // Each case pairs an input with what FoldSearchText must return: acute vowels in either case,
    // ñ and ü kept in their own case, grave accents and the cedilla untouched, ASCII punctuation
    // and digits unchanged, the empty string, and a last byte whose character is cut short.
    struct Case { const char* text; const char* folded; };
    for (const auto& c : std::vector<Case>{
             {"Facturación", "FACTURACION"},
             {"FACTURACIÓN", "FACTURACION"},
             {"áéíóú ÁÉÍÓÚ", "AEIOU AEIOU"},
             {"Depósitos y crédito", "DEPOSITOS Y CREDITO"},
             {"año Ñandú", "AñO ÑANDU"},
             {"pingüino PINGÜINO", "PINGüINO PINGÜINO"},
             {"à è ç", "à è ç"},
             {"abc-xyz 09 {}", "ABC-XYZ 09 {}"},
             {"", ""},
             {"fin\xC3", "FIN\xC3"},   // a character cut short stays as it was
         }) {
        // The input is streamed after a failure so that the failing case names itself.
        EXPECT_EQ(FoldSearchText(c.text), c.folded) << c.text;
    }
}

TEST(MenuSearchWords, BlanksAndControlCharactersPartWordsAndQuotesKeepThemTogether)
{
    using Words = std::vector<std::string>;
    // Blanks, tabs, CR and LF part words; a quoted run is one word without its quotes; a doubled
    // quote inside quotes stands for one quote; an unclosed quote runs to the end; text right
    // after a closing quote starts a new word; a quote inside an unquoted word is kept; an empty
    // quoted pair gives no word.
    struct Case { const char* text; Words words; };
    for (const auto& c : std::vector<Case>{
             {"fact ventas", {"fact", "ventas"}},
             {"  fact   ventas  ", {"fact", "ventas"}},
             {"fact\tventas\r\nnotas", {"fact", "ventas", "notas"}},
             {"\"notas de\" crédito", {"notas de", "crédito"}},
             {"\"dice \"\"hola\"\"\"", {"dice \"hola\""}},
             {"\"sin cerrar", {"sin cerrar"}},
             {"\"a\"b", {"a", "b"}},
             {"ab\"cd", {"ab\"cd"}},
             {"\"\" x", {"x"}},
             {"   ", {}},
             {"", {}},
         }) {
        EXPECT_EQ(SplitSearchWords(c.text), c.words) << c.text;
    }
    // FoldedSearchWords splits first and then folds each word, so the quoted word keeps its inner
    // blank and is upper-cased as a whole.
    EXPECT_EQ(FoldedSearchWords("fact \"de Ventas\""), (Words{"FACT", "DE VENTAS"}));
}

TEST(MenuSearchMatch, EveryWordMustBeInTheText)
{
    // The node text is folded once and each typed entry is folded through FoldedSearchWords, so
    // case and acute accents on either side make no difference.
    const std::string text = FoldSearchText("Facturación de ventas");
    struct Case { const char* typed; bool match; };
    // Words match as substrings in any order, so "ción de" gives "CION" and "DE", both inside the
    // text; a quoted word must appear as one run, so "ventas de" fails where "de ventas" holds.
    for (const auto& c : std::vector<Case>{
             {"fact ventas", true},
             {"ventas fact", true},
             {"FACTURACION", true},
             {"facturación", true},
             {"\"de ventas\"", true},
             {"\"ventas de\"", false},
             {"fact compras", false},
             {"ción de", true},
         }) {
        EXPECT_EQ(ContainsEveryWord(text, FoldedSearchWords(c.typed)), c.match) << c.typed;
    }
}

TEST(MenuSearchTree, MatchesComeInTreeOrderWithTheirPathsAndRecords)
{
    TMenuTree tree;
    // Node indexes follow the line order: 0 Comprobantes, 1 Facturas, 2 Facturación de ventas, 3
    // Informes, 4 Facturas emitidas.
    tree.LoadFromLines("Comprobantes\n\tFacturas\n\tFacturación de ventas\nInformes\n\tFacturas emitidas\n");
    TMenuItemData record;
    record.ProcessNumber = "202";
    // Only node 2 carries a record, so the test can check that a result copies the record of its
    // own node and that a node without data gives none.
    tree.Node(2).SetData(std::make_unique<TMenuItemData>(record));
    std::vector<std::string> folded;
    // Each node's folded text is built once and handed to the search through the lambda, indexed
    // by node number.
    for (std::size_t index = 0; index < tree.Count(); ++index) folded.push_back(FoldSearchText(tree.Node(index).Text()));
    std::vector<MenuSearchResult> results;
    SearchMenuTree(tree, 10001, "Ventas", FoldedSearchWords("fact"),
                   [&](std::size_t index) -> std::string_view { return folded[index]; }, results);
    // "FACT" is in nodes 1, 2 and 4 but in neither folder, so three results come back, in tree
    // order.
    ASSERT_EQ(results.size(), 3u);
    // A result's text is the module name, then each ancestor, then the node, joined by
    // backslashes.
    EXPECT_EQ(results[0].text, "Ventas\\Comprobantes\\Facturas");
    EXPECT_EQ(results[1].text, "Ventas\\Comprobantes\\Facturación de ventas");
    EXPECT_EQ(results[2].text, "Ventas\\Informes\\Facturas emitidas");
    EXPECT_EQ(results[1].moduleNumber, 10001);
    EXPECT_EQ(results[1].node, 2u);
    ASSERT_TRUE(results[1].record.has_value());
    EXPECT_EQ(results[1].record->ProcessNumber, "202");
    EXPECT_FALSE(results[0].record.has_value());
    EXPECT_EQ(SearchResultText(tree.Node(0), "Ventas"), "Ventas\\Comprobantes") << "a folder matches too";
}

TEST(MenuSearchTree, WordsFoundOnlyInDifferentNodesGiveNoResult)
{
    TMenuTree tree;
    tree.LoadFromLines("Archivos\n\tDepósitos\nLiquidación\n");
    std::vector<MenuSearchResult> results;
    SearchMenuTree(tree, 5, "Stock", FoldedSearchWords("depositos liquidacion"),
                   [&](std::size_t) -> std::string_view { return "DEPOSITOS"; }, results);
    EXPECT_TRUE(results.empty());
}

TEST(MenuSearchOrder, TheCurrentModuleFirstThenTheBarsOrder)
{
    using Order = std::vector<std::int32_t>;
    // The current module moves to the front and the rest keep the bar's order; one already first
    // changes nothing; -1 adds nothing; with an empty bar the current module is the only one
    // searched.
    struct Case { std::int32_t current; Order bar; Order searched; };
    for (const auto& c : std::vector<Case>{
             {10005, {10001, 10005, 10011}, {10005, 10001, 10011}},
             {10001, {10001, 10005}, {10001, 10005}},
             {-1, {10001, 10005}, {10001, 10005}},
             {7, {}, {7}},   // single-module mode: no bar
         }) {
        EXPECT_EQ(SearchOrder(c.current, c.bar), c.searched) << c.current;
    }
}

TEST(MenuSearchDropDown, EightRowsUpToTwentyResultsFourteenAbove)
{
    struct Case { std::size_t results; int rows; };
    // The cases sit on both sides of the step between 20 and 21 results, and well past it.
    for (const auto& c : std::vector<Case>{{1, 8}, {20, 8}, {21, 14}, {300, 14}})
        EXPECT_EQ(DropDownRows(c.results), c.rows) << c.results;
}

} // namespace
} // namespace kv::launcher
