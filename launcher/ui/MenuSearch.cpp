/*
 * Splits the typed search text into words, folds them, and tests them against each node's already
 * folded text to build the result lines. FoldedSearchWords produces the folded words once.
 * SearchMenuTree then tests every node of one module's tree against them and appends one
 * MenuSearchResult per match. SearchOrder gives the order in which the modules are searched.
 * Matching is a plain byte search on UTF-8, so node texts and words must both be folded by
 * FoldSearchText.
 */
#include "launcher/ui/MenuSearch.h"

#include "launcher/core/MenuPlatformAdapter.h"

#include <algorithm>

namespace kv::launcher {

namespace {

constexpr unsigned char Latin1Lead = 0xC3;   // the first byte of U+00C0..U+00FF in UTF-8

// The plain vowel of an accented one, by the second byte of its UTF-8 form; 0 for any other.
char PlainVowel(unsigned char second)
{
    switch (second) {
    case 0xA1: return 'a';   // á U+00E1
    case 0xA9: return 'e';   // é U+00E9
    case 0xAD: return 'i';   // í U+00ED
    case 0xB3: return 'o';   // ó U+00F3
    case 0xBA: return 'u';   // ú U+00FA
    case 0x81: return 'A';   // Á U+00C1
    case 0x89: return 'E';   // É U+00C9
    case 0x8D: return 'I';   // Í U+00CD
    case 0x93: return 'O';   // Ó U+00D3
    case 0x9A: return 'U';   // Ú U+00DA
    default: return 0;
    }
}

// Blanks and control characters part words; bytes of multi-byte characters never do.
bool IsSeparator(unsigned char c) { return c <= 0x20 || c == 0x7F; }

} // namespace

// Folding runs in two passes. First, an acute vowel's two bytes become one plain vowel. Then only
// the bytes a to z are upper-cased, so the bytes of other multi-byte characters never change.
// "Acción" becomes "Accion" and then "ACCION". A 0xC3 lead whose next byte is not in PlainVowel's
// table, as with ñ, is copied byte by byte, and a lead at the very end of the text is copied as it
// is.
std::string FoldSearchText(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == Latin1Lead && i + 1 < text.size()) {
            if (const char vowel = PlainVowel(static_cast<unsigned char>(text[i + 1]))) {
                folded += vowel;
                ++i;
                continue;
            }
        }
        folded += text[i];
    }
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

// For example, ab "c ""d"" e"  f gives ab, c "d" e and f. A quote opens a quoted part only at the
// start of a word; inside an unquoted word it is an ordinary byte. Text right after a closing
// quote starts a new word, so "ab"cd gives ab and cd.
std::vector<std::string> SplitSearchWords(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    auto skipSeparators = [&] {
        while (at < text.size() && IsSeparator(static_cast<unsigned char>(text[at]))) ++at;
    };
    skipSeparators();
    while (at < text.size()) {
        std::string word;
        if (text[at] == '"') {
            ++at;
            while (at < text.size()) {
                if (text[at] == '"') {
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        word += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                word += text[at++];
            }
        } else {
            while (at < text.size() && !IsSeparator(static_cast<unsigned char>(text[at]))) word += text[at++];
        }
        if (!word.empty()) words.push_back(std::move(word));
        skipSeparators();
    }
    return words;
}

std::vector<std::string> FoldedSearchWords(std::string_view text)
{
    std::vector<std::string> words = SplitSearchWords(text);
    for (std::string& word : words) word = FoldSearchText(word);
    return words;
}

bool ContainsEveryWord(std::string_view foldedText, const std::vector<std::string>& foldedWords)
{
    // UTF-8 never matches inside a character, so a byte search is a character search.
    return std::all_of(foldedWords.begin(), foldedWords.end(),
                       [&](const std::string& word) { return foldedText.find(word) != std::string_view::npos; });
}

std::string SearchResultText(const IMenuNode& node, std::string_view moduleName)
{
    std::string text;
    NodePathText(node, '\\', "", text, true, moduleName);
    return text;
}

void SearchMenuTree(IMenuTree& tree, std::int32_t moduleNumber, std::string_view moduleName,
                    const std::vector<std::string>& foldedWords,
                    const std::function<std::string_view(std::size_t)>& foldedText,
                    std::vector<MenuSearchResult>& results)
{
    // With no words, ContainsEveryWord would be true for every node, so an empty search returns
    // before the loop and adds nothing.
    if (foldedWords.empty()) return;
    for (std::size_t index = 0; index < tree.Count(); ++index) {
        // foldedText is called for each index below tree.Count(), so it must cover the whole tree.
        if (!ContainsEveryWord(foldedText(index), foldedWords)) continue;
        const IMenuNode& node = tree.Node(index);
        MenuSearchResult result{SearchResultText(node, moduleName), moduleNumber, index, std::nullopt};
        // Only nodes with data get a copy of their record; the others keep nullopt.
        if (const TMenuItemData* data = node.Data()) result.record = *data;
        results.push_back(std::move(result));
    }
}

// For example, current 3 with bar {1, 3, 5, 1} gives {3, 1, 5}. Current -1 gives the bar's modules
// with repeats dropped: {1, 3, 5}.
std::vector<std::int32_t> SearchOrder(std::int32_t currentModule, const std::vector<std::int32_t>& barOrder)
{
    std::vector<std::int32_t> order;
    if (currentModule >= 0) order.push_back(currentModule);
    for (const std::int32_t module : barOrder)
        if (std::find(order.begin(), order.end(), module) == order.end()) order.push_back(module);
    return order;
}

int DropDownRows(std::size_t resultCount) { return resultCount <= 20 ? 8 : 14; }

} // namespace kv::launcher
