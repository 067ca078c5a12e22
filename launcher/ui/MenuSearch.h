#pragma once
// The main window's menu search, without widgets: how typed words and node texts are folded so that
// case and the acute accents of Spanish don't matter, how the typed text splits into words, which
// nodes match, the text a match shows and how many rows its drop-down gets.
//
// Folding works on UTF-8 code points, never on the locale: á é í ó ú and Á É Í Ó Ú become the plain
// vowels, then only a to z are upper-cased. Every other character (ñ, ü, à, Ñ ...) stays as it is,
// so "niño" and "NIÑO" fold apart, as they always did in this window.

#include "launcher/core/MenuItemData.h"
#include "launcher/core/MenuTree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::launcher {

// One match: the module's name and the node's path joined by "\" (Ventas\Facturación\Facturas),
// the module, the node's place in its tree and a copy of the node's record when it has one.
struct MenuSearchResult {
    std::string text;
    std::int32_t moduleNumber = 0;
    std::size_t node = 0;
    std::optional<TMenuItemData> record;
};

std::string FoldSearchText(std::string_view text);

// The typed text split at blanks, line breaks and other control characters; a part in double quotes
// stays one word (a doubled quote inside it stands for one, a missing closing quote takes the rest).
// The words come back as typed; an empty quoted part gives no word.
std::vector<std::string> SplitSearchWords(std::string_view text);

// SplitSearchWords, each word folded.
std::vector<std::string> FoldedSearchWords(std::string_view text);

// Whether a folded text contains every folded word (anywhere, in any order).
bool ContainsEveryWord(std::string_view foldedText, const std::vector<std::string>& foldedWords);

// The result line of a node: the module's name, then the path from the root to the node itself.
std::string SearchResultText(const IMenuNode& node, std::string_view moduleName);

// Appends the matches of one module's tree in tree order (folders too). `foldedText` gives the
// folded text of the node at an index; trees keep it from when they were loaded.
void SearchMenuTree(IMenuTree& tree, std::int32_t moduleNumber, std::string_view moduleName,
                    const std::vector<std::string>& foldedWords,
                    const std::function<std::string_view(std::size_t)>& foldedText,
                    std::vector<MenuSearchResult>& results);

// The modules in the order they are searched: the current one first, then the others in the
// navigation bar's order (the current one only once; -1 or a module not on the bar adds nothing).
std::vector<std::int32_t> SearchOrder(std::int32_t currentModule, const std::vector<std::int32_t>& barOrder);

// Rows the drop-down shows: 8 for up to 20 results, 14 for more.
int DropDownRows(std::size_t resultCount);

} // namespace kv::launcher
