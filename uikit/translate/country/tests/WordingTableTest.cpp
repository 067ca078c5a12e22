/*
 * Checks the wording table against fixed expectations and against rules that every row must keep.
 * The rules are: keys in a fixed order, some rows byte for byte, keys unique when the case of a to
 * z is ignored, wordings written out, capital rows in capitals, and Chilean wordings free of
 * Argentine terms. isIdentifier and isFixedRow decide which rows must not echo their own key.
 */
#include "uikit/translate/country/WordingTable.h"

#include "uikit/translate/country/WordingCase.h"
#include "uikit/translate/country/tests/FixedWordings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kv::uikit {
namespace {

using test::kFixedKeys;
using test::kFixedRows;

TEST(WordingTable, HoldsTheFixedKeysInTheirOrder)
{
    const auto table = WordingTable();
    // The size is asserted first, so the loop never indexes past the fixed key list.
    ASSERT_EQ(table.size(), kFixedKeys.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(std::string_view(table[i].key), kFixedKeys[i]) << "row " << i;
}

TEST(WordingTable, FixedRowsCarryTheirWordingsByteForByte)
{
    for (const auto& fixed : kFixedRows) {
        const WordingRow* row = nullptr;
        // The scan keeps the last row with the key. Since keys are unique, that is the only one.
        for (const WordingRow& r : WordingTable())
            if (fixed.key == r.key)
                row = &r;
        ASSERT_NE(row, nullptr) << fixed.key;
        EXPECT_EQ(std::string_view(row->argentine), fixed.argentine) << fixed.key;
        EXPECT_EQ(std::string_view(row->chilean), fixed.chilean) << fixed.key;
    }
}

// A word must be able to match at most one row.
TEST(WordingTable, KeysDifferIgnoringTheCaseOfAToZ)
{
    std::set<std::string> seen;
    // insert answers false for a second equal upper-cased key, such as "CUIT" after "Cuit".
    for (const WordingRow& row : WordingTable())
        EXPECT_TRUE(seen.insert(wording::PlainUpperCase(row.key)).second) << row.key;
}

// An identifier key ("_", joined words, digits, signs) that came back as its own wording would show
// the identifier on screen.
bool isIdentifier(std::string_view key)
{
    // This reads the first byte, so every key must have at least one.
    if (key.front() == '_')
        return true;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if ((c >= '0' && c <= '9') || c == '_' || c == '$' || c == '%' || c == '#')
            return true;
        // A capital right after a small letter marks joined words, so "ObraSocial" counts as an
        // identifier at its "S".
        if (i > 0 && wording::IsUpperLetter(c) && wording::IsLowerLetter(key[i - 1]))
            return true;
    }
    return false;
}

bool isFixedRow(std::string_view key)
{
    for (const auto& fixed : kFixedRows)
        if (fixed.key == key)
            return true;
    return false;
}

TEST(WordingTable, EveryWordingIsWrittenOut)
{
    for (const WordingRow& row : WordingTable()) {
        // Only this key may have an empty Argentine wording, and it must have one, because the
        // equality check fails both ways.
        const bool blankAllowed = std::string_view(row.key) == "_TextoMsgIndicesCl";
        EXPECT_EQ(std::string_view(row.argentine).empty(), blankAllowed) << row.key;
        EXPECT_FALSE(std::string_view(row.chilean).empty()) << row.key;
        // Fixed rows are skipped here because their wordings are already pinned byte for byte.
        if (isIdentifier(row.key) && !isFixedRow(row.key)) {
            EXPECT_NE(std::string_view(row.argentine), row.key);
            EXPECT_NE(std::string_view(row.chilean), row.key);
        }
    }
}

// Keys that begin with "_" are written exactly as shown, so their capital rows hold capitals.
TEST(WordingTable, CapitalRowsHoldCapitals)
{
    int capitalRows = 0;
    for (const WordingRow& row : WordingTable()) {
        const std::string_view key = row.key;
        // A key starting with "_" and ending in "Mayus" or "May" marks a capital row. The row
        // passes when upper-casing with accents changes nothing.
        if (key.front() != '_' || !(key.ends_with("Mayus") || key.ends_with("May")))
            continue;
        ++capitalRows;
        for (std::string_view text : {std::string_view(row.argentine), std::string_view(row.chilean)})
            EXPECT_EQ(wording::UpperCaseWithAccents(text), text) << key;
    }
    // Fails if the filter matches no row, which would otherwise let the loop pass with nothing
    // checked.
    EXPECT_GT(capitalRows, 0);
}

// The Chilean column speaks of the Chilean bodies and terms only.
TEST(WordingTable, ChileanWordingsNameNoArgentineBody)
{
    // "anancia" leaves out its first letter, so it catches both "Ganancia" and "ganancia".
    for (const WordingRow& row : WordingTable())
        for (std::string_view term : {"DGI", "D.G.I.", "A.F.J.P.", "C.U.I.T.", "C.U.I.L.", "S.I.J.P.", "anancia",
                                      "Localidad", "Obra", "legajo"})
            EXPECT_EQ(std::string_view(row.chilean).find(term), std::string_view::npos) << row.key << ": " << term;
}

} // namespace
} // namespace kv::uikit
