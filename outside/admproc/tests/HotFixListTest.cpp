// The installed hot-fix list as the administration server reads and shows it.

#include "outside/admproc/HotFixList.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv::admproc {
namespace {

// Columns line up for a monospaced memo, the number column as wide as its widest entry (counted
// in characters, not bytes), the date shown day first; comments and blank lines are not hot fixes.
TEST(HotFixList, ShowsOneAlignedLinePerHotFixInFileOrder)
{
    const auto fixes = ParseHotFixes("# lista\r\n\r\nHF-1 | 2026-02-03 | Corrige el IVA\r\n"
                                     "  HF-Ñ-0002  |2026-12-31|  Acelera el diario  \n");
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[1].number, "HF-Ñ-0002");
    EXPECT_EQ(fixes[1].description, "Acelera el diario");
    EXPECT_EQ(HotFixText(fixes), "HotFix     Fecha       Descripción\r\n"
                                 "HF-1       03/02/2026  Corrige el IVA\r\n"
                                 "HF-Ñ-0002  31/12/2026  Acelera el diario\r\n");
    EXPECT_EQ(HotFixText({}), "");
}

TEST(HotFixList, RefusesALineThatIsNoHotFixNamingIt)
{
    struct Case { const char* text; const char* line; };
    for (const Case c : {Case{"HF-1 | 2026-02-03\n", "línea 1 "}, Case{"# x\n | 2026-02-03 | sin número\n", "línea 2 "},
                         Case{"HF-1 | 3/2/2026 | fecha corta\n", "línea 1 "},
                         Case{"HF-1 | 2026-02-03 | a\nHF-2 | hoy | b\n", "línea 2 "}}) {
        try {
            ParseHotFixes(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EHotFixList& e) {
            EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
        }
    }
    // A bar inside the description belongs to it.
    EXPECT_EQ(ParseHotFixes("HF-3 | 2026-01-01 | uno | dos")[0].description, "uno | dos");
}

TEST(HotFixList, ReadsTheFileAndNamesAMissingOneByItsNameOnly)
{
    kv::testing::TempFolder folder;
    const auto file = folder.path() / HotFixFileName;
    try {
        ReadHotFixes(file);
        ADD_FAILURE() << "a missing list was read";
    } catch (const EHotFixList& e) {
        EXPECT_EQ(std::string(e.what()), "no existe HotFixInstalados.txt");
    }
    std::ofstream(file) << "";
    EXPECT_TRUE(ReadHotFixes(file).empty());
    std::ofstream(file) << "HF-9 | 2026-06-30 | Último\n";
    ASSERT_EQ(ReadHotFixes(file).size(), 1u);
    EXPECT_EQ(ReadHotFixes(std::string(KV_ADMPROC_DEMO) + "/" + HotFixFileName).size(), 4u);
}

} // namespace
} // namespace kv::admproc
