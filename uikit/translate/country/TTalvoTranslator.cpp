/*
 * Translates a caption word by word into one wording column of the country table. TranslatePhrase
 * cuts the text at the earliest delimiter and sets a final dot aside. TranslateWord then looks the
 * word up, carries its case over to the wording and fixes the product name. Lookup compares
 * against a shared upper-cased copy of the keys, which Initialize builds once under a once_flag.
 * upperCasedKeys calls Initialize before each read, so the copy exists whether or not start-up
 * ran. Key i of the copy belongs to table row i.
 */
#include "uikit/translate/country/TTalvoTranslator.h"

#include "uikit/translate/country/WordingCase.h"
#include "uikit/translate/country/WordingTable.h"

#include <array>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace kv::uikit {
namespace {

using namespace wording;

// The keys upper-cased (plainly), in table order.
std::vector<std::string>& matchingKeys()
{
    // Filled only inside the call_once of Initialize and only read afterwards; its order must
    // follow WordingTable row for row, or a found index would pick the wrong wording.
    static std::vector<std::string> keys;
    return keys;
}

std::once_flag matchingKeysBuilt;

const std::vector<std::string>& upperCasedKeys()
{
    // After the first call this returns at once, so readers need no locking of their own.
    TTalvoTranslator::Initialize();
    return matchingKeys();
}

const char* wordingOf(const WordingRow& row, int column)
{
    switch (column) {
    case TTalvoTranslator::kArgentine: return row.argentine;
    case TTalvoTranslator::kChilean: return row.chilean;
    }
    // Any column but 1 or 2 ends here, the key column 0 included.
    throw std::invalid_argument("country wording column must be 1 or 2, not " + std::to_string(column));
}

// Checks the column before any work, so a bad column throws even for an empty caption or a word
// with no match. The first row only serves as a sample, since the table has 141 rows.
void checkColumn(int column) { (void)wordingOf(WordingTable().front(), column); }

bool hasLetter(std::string_view s)
{
    for (char c : s)
        if (IsLetter(c))
            return true;
    return false;
}

bool lettersAllUpper(std::string_view s)
{
    for (char c : s)
        if (IsLowerLetter(c))
            return false;
    return true;
}

// The word, plainly upper-cased, equals the upper-cased key (compared without making a copy).
bool equalsUpperCased(std::string_view word, std::string_view upperKey)
{
    if (word.size() != upperKey.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Only a to z are raised, as PlainUpperCase does for the keys. So "teléfono" matches a key
        // "Teléfono", while "TELÉFONO" does not.
        const char c = IsLowerLetter(word[i]) ? static_cast<char>(word[i] - 'a' + 'A') : word[i];
        if (c != upperKey[i])
            return false;
    }
    return true;
}

std::string trimTrailingBlanks(std::string text)
{
    // An empty or all-blank text finds npos and becomes empty, and "Fono  " keeps its 4 letters.
    // Only spaces are trimmed, not tabs.
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// A word's final "." is set aside before the lookup, unless the word is a key written as is ("_")
// or a dotted abbreviation, which keep theirs.
bool setsFinalDotAside(std::string_view word)
{
    // For "Tel." this is true, so "Tel" is looked up and the "." is added again afterwards.
    // "R.U.T." and "_A." keep their dot and are looked up whole.
    return !word.empty() && word.back() == '.' && word.front() != '_' && !IsAbbreviation(word);
}

} // namespace

void TTalvoTranslator::Initialize()
{
    std::call_once(matchingKeysBuilt, [] {
        auto& keys = matchingKeys();
        keys.reserve(WordingTable().size());
        for (const WordingRow& row : WordingTable())
            keys.push_back(PlainUpperCase(row.key));
    });
}

std::string TTalvoTranslator::Translate(std::string_view caption, int /*widthMode*/, int resultColumn)
{
    return TranslatePhrase(caption, resultColumn);
}

std::string TTalvoTranslator::TranslatePhrase(std::string_view caption, int resultColumn)
{
    checkColumn(resultColumn);
    std::string result;
    bool firstWord = true;
    std::string_view rest = caption;
    while (!rest.empty()) {
        const Token token = NextToken(rest);
        // When NextToken answers npos, substr takes the whole remainder as the last word and rest
        // becomes empty, which ends the loop.
        std::string_view word = rest.substr(0, token.position);
        rest = token.position == std::string_view::npos ? std::string_view{}
                                                         : rest.substr(token.position + token.text.size());
        const bool dot = setsFinalDotAside(word);
        if (dot)
            word.remove_suffix(1);
        // Worked example: "Provincia, Tel." gives "Provincia" before ",", then an empty word
        // before " ", then "Tel" with its dot set aside. In column 2 the result is "Región, Fon.".
        result += TranslateWord(word, firstWord, resultColumn);
        if (dot)
            result += '.';
        result += token.text;
        // Cleared after the first token even when that first word is empty, as in a caption that
        // starts with a blank.
        firstWord = false;
    }
    return result;
}

TTalvoTranslator::Token TTalvoTranslator::NextToken(std::string_view text)
{
    static constexpr std::array<std::string_view, 6> kDelimiters = {" ", "\r\n", ":", "(", ")", ","};
    Token earliest;
    for (std::string_view delimiter : kDelimiters) {
        // Each delimiter is searched over the whole text and the smallest position wins. A lone CR
        // or LF matches none of them, so it stays inside its word.
        const std::size_t at = text.find(delimiter);
        if (at < earliest.position)
            earliest = {at, delimiter};
    }
    return earliest;
}

std::string TTalvoTranslator::TranslateWord(std::string_view word, bool firstWord, int resultColumn)
{
    std::string wording = Lookup(word, resultColumn);
    // A word with no row, or one whose wording is byte-equal to it, skips the case pattern but
    // still goes through the product-name and trimming steps.
    if (wording != word)
        wording = ApplyCasePattern(word, wording, firstWord);
    return trimTrailingBlanks(CapitalizeProductName(wording));
}

std::string TTalvoTranslator::Lookup(std::string_view word, int resultColumn)
{
    checkColumn(resultColumn);
    // Scans in table order. Keys differ when the case of a to z is ignored, so at most one index
    // matches.
    const auto& keys = upperCasedKeys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (equalsUpperCased(word, keys[i]))
            return wordingOf(WordingTable()[i], resultColumn);
    return std::string(word);
}

std::string TTalvoTranslator::ApplyCasePattern(std::string_view source, std::string_view wording, bool firstWord)
{
    // The rules are tried in order and the first that holds wins. A "_" key is written as wanted,
    // so its wording comes back as stored.
    if (!source.empty() && source.front() == '_')
        return std::string(wording);
    if (IsAbbreviation(wording))
        return PlainUpperCase(wording);
    // A written abbreviation at the start of a caption gets only its first character raised. Later
    // in a caption it keeps the table's case.
    if (IsAbbreviation(source))
        return firstWord ? UpperCaseFirstPlain(LowerCaseWithAccents(wording)) : std::string(wording);
    // A word such as "provincias" gets its wording lower-cased, accented capitals included.
    if (!source.empty() && IsLowerLetter(source.front()))
        return LowerCaseWithAccents(wording);
    // Capitals: the accented vowels are raised too, so "PROVINCIA" reads "REGIÓN".
    if (hasLetter(source) && lettersAllUpper(source))
        return UpperCaseWithAccents(wording);
    // "Provincia" gives "Región": the wording is lower-cased, then its first character is raised,
    // accents included.
    if (!source.empty() && IsUpperLetter(source.front()))
        return UpperCaseFirstWithAccents(LowerCaseWithAccents(wording));
    // A word with no letter, such as "##-#", ends here and keeps the table's case.
    return std::string(wording);
}

std::string TTalvoTranslator::CapitalizeProductName(std::string_view word)
{
    constexpr std::string_view kProduct = "talvo";
    // The 5-byte length test skips the lower-casing for every other length.
    return word.size() == kProduct.size() && LowerCaseWithAccents(word) == kProduct ? std::string("Talvo")
                                                                                   : std::string(word);
}

bool IsAbbreviation(std::string_view text) noexcept
{
    // Worked example: "A.F.J.P." has length 8, with letters at positions 0, 2, 4 and 6 and dots at
    // 1, 3, 5 and 7. "Nro." fails at position 1.
    if (text.size() < 2 || text.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2)
        if (!IsLetter(text[i]) || text[i + 1] != '.')
            return false;
    return true;
}

} // namespace kv::uikit
