/*
 * Unit tests of the catalogue parser and recordset builder. They cover reading rows while skipping
 * comments and the heading, the exact error message with its line number for each kind of bad row,
 * and Null for empty cells. Most sources start with kFallbacks, because the parser refuses any
 * source lacking codes 0 and 1000.
 */
#include "demo/catalogue/CatalogueSource.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv::demo {
namespace {

const std::string kFallbacks = "0\t\tError.\t\t\t0\t16\tT\n1000\t\tInesperado.\t\t\t0\t16\tT\n";

TEST(CatalogueSource, ReadsRowsSkippingCommentsAndTheHeading)
{
    auto entries = ParseCatalogueSource("# comentario\ncode\ttitle\tmessage\th\tc\tb\tt\te\n" + kFallbacks +
                                        "165\tDato\tEl valor %s\tayuda.chm\t12\t\t48\t\r\n");
    ASSERT_EQ(entries.size(), 3u);
    const CatalogueEntry& e = entries[2];
    EXPECT_EQ(e.code, 165);
    EXPECT_EQ(e.title, "Dato");
    EXPECT_EQ(e.message, "El valor %s");
    EXPECT_EQ(e.helpName, "ayuda.chm");
    EXPECT_EQ(e.helpContext, 12);
    EXPECT_EQ(e.buttons, std::nullopt);
    EXPECT_EQ(e.errorType, 48);
    EXPECT_EQ(e.event, "");
}

TEST(CatalogueSource, RefusesBadRowsNamingTheLine)
{
    struct Case { std::string source; const char* message; };
    for (const Case& c : std::vector<Case>{
             {kFallbacks + "5\tuno\tdos\n", "line 3: 3 columns, 8 expected"},
             {kFallbacks + "cinco\t\tm\t\t\t0\t16\tT\n", "line 3: code 'cinco' is not a number"},
             {kFallbacks + "0\t\tm\t\t\t0\t16\tT\n", "line 3: code 0 is repeated"},
             {kFallbacks + "7\t\tm\t\tdiez\t0\t16\tT\n", "line 3: help context 'diez' is not a number"},
             {kFallbacks + "7\t\tm\t\t\t0\t16\tTL\n", "line 3: the event is one character"},
             {"0\t\tError.\t\t\t0\t16\tT\n", "line 1: the fallback code 1000 is missing"},
         }) {
        try {
            ParseCatalogueSource(c.source);
            // Reached only when parsing did not throw, which fails the case with its expected
            // message.
            ADD_FAILURE() << c.message;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(CatalogueSource, BuildsTheRecordsetWithNullForEmptyCells)
{
    // The fallback rows have empty title and help context, which become Null, while buttons 0 is
    // kept as the number 0.
    auto rs = BuildCatalogue(ParseCatalogueSource(kFallbacks));
    ASSERT_EQ(rs->RecordCount(), 2);
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("ErrorCode"), Variant(0));
    EXPECT_TRUE(rs->Value("Title").isNull());
    EXPECT_TRUE(rs->Value("HelpContext").isNull());
    EXPECT_EQ(rs->Value("Buttons"), Variant(0));
    EXPECT_EQ(rs->Value("Evento"), Variant("T"));
}

} // namespace
} // namespace kv::demo
