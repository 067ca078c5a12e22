// The module's rules that need no database: module lists, version order, caller conditions,
// statement templates and the menu tree walk.

#include "server/dictionary/DictionaryCondition.h"
#include "server/dictionary/MenuTree.h"
#include "server/dictionary/ReaderFrame.h"
#include "server/dictionary/SchemaVersion.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"

#include <gtest/gtest.h>

#include <array>

namespace kv::dictionary {
namespace {

TEST(ModuleListText, NumbersOneALine)
{
    struct Case { const char* modules; const char* text; };
    for (const Case& c : std::vector<Case>{{"", " (-1) "},
                                           {"\n \r\n", " (-1) "},
                                           {"10", " (10) "},
                                           {"10\n20\r\n 30 \n", " (10, 20, 30) "},
                                           {"+7\n-1", " (7, -1) "}}) {
        EXPECT_EQ(TTalvo_DictionaryMtsR::ModuleListText(c.modules), c.text) << c.modules;
    }
    for (const char* bad : {"10\n20)", "1 or 1=1", "0x10", "99999999999999999999"})
        EXPECT_THROW(TTalvo_DictionaryMtsR::ModuleListText(bad), EConvertError) << bad;
}

// Versions compare as numbers part by part: as text "10.0.000" would come before "8.91.000".
TEST(SchemaVersion, PartsCompareAsNumbers)
{
    struct Case { const char* a; const char* b; int order; };
    for (const Case& c : std::vector<Case>{{"10.0.000", "8.91.000", 1},
                                           {"8.91.000", "8.91.000", 0},
                                           {"8.91", "8.91.000", 0},
                                           {"8.90.999", "8.91.000", -1},
                                           {"8.100", "8.91", 1},
                                           {"", "8.91.000", -1},
                                           {"9.1b.0", "9.1.0", 0},
                                           {"123456789012345678901234567890", "1", 1}}) {
        const int order = CompareVersions(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
    }
}

TEST(DictionaryCondition, ColumnsFromTheReadersListValuesBound)
{
    constexpr std::array<std::string_view, 2> allowed = {"CE.IDEmpresa", "VME.IDVariableMascara"};
    std::vector<Variant> parameters;
    DictionaryCondition condition{{"ce.idempresa", 3}, {" VME.IDVariableMascara ", Variant::null()}};
    EXPECT_EQ(condition.Sql(allowed, parameters), "(CE.IDEmpresa = ?) and (VME.IDVariableMascara is null)");
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].toInt32(), 3);

    parameters.clear();
    EXPECT_EQ(DictionaryCondition().Sql(allowed, parameters), "");
    DictionaryCondition injected{{"CE.IDEmpresa", 1}, {"CE.IDEmpresa = 1 or 1", 1}};
    EXPECT_THROW(injected.Sql(allowed, parameters), EDictionaryCondition);
    EXPECT_TRUE(parameters.empty());
}

TEST(StatementTemplates, FillReplacesPlaceholdersInOrder)
{
    EXPECT_EQ(Fill("a = %s and b = %s", {"1", "2"}), "a = 1 and b = 2");
    EXPECT_EQ(Fill("in %s", {" (1, 2) "}), "in  (1, 2) ");
    EXPECT_THROW(Fill("%s %s", {"1"}), EInvalidArgument);
}

// A menu recordset in memory: IDMenu, IDPadre, NombreExe.
RecordsetRef Menu(const std::vector<std::array<const char*, 3>>& rows)
{
    RecordsetRef rs = Recordset::Create();
    rs->Fields().Append("IDMenu", adInteger, 0, adFldUpdatable | adFldIsNullable);
    rs->Fields().Append("IDPadre", adInteger, 0, adFldUpdatable | adFldIsNullable);
    rs->Fields().Append("NombreExe", adVarChar, 20, adFldUpdatable | adFldIsNullable);
    rs->Open();
    for (const auto& row : rows) {
        rs->AddNew();
        for (int i = 0; i < 3; ++i)
            rs->setValue(i, row[i] ? (i < 2 ? Variant(std::stoi(row[i])) : Variant(row[i])) : Variant::null());
        rs->Update();
    }
    return rs;
}

std::string Ids(Recordset& rs)
{
    std::string ids;
    for (const std::string& id : ListMenuIds(rs)) ids += id + ",";
    return ids;
}

TEST(MenuTree, SubtreesDepthFirstInRowOrderAndCyclesEnd)
{
    RecordsetRef source = Menu({{"1", nullptr, nullptr}, {"3", "1", "c"}, {"2", "1", nullptr}, {"4", "2", "d"},
                                {"5", "4", nullptr}, {"4", "5", "dup"}, {"6", "9", "x"}});
    RecordsetRef target = Menu({});
    MenuTree tree(*source);
    tree.CopyMenuSubtree(*target, "1");
    // 4 and 5 point at each other: 5's child 4 is already on the path and is not walked again.
    EXPECT_EQ(Ids(*target), "1,3,2,4,5,");
    target->MoveFirst();
    target->Move(3);
    EXPECT_EQ(VarToStr(target->Value("NombreExe")), "d");   // the first row of an id is the one copied
}

// A folder without children goes; a folder whose only child is an empty folder stays, since the
// test sees the rows as they were.
TEST(MenuTree, PruneEmptyFolders)
{
    RecordsetRef rows = Menu({{"1", nullptr, nullptr}, {"2", "1", ""}, {"3", "2", nullptr}, {"4", "1", "exe"},
                              {"5", "1", nullptr}});
    PruneEmptyFolders(*rows);
    EXPECT_EQ(Ids(*rows), "1,2,4,");
}

} // namespace
} // namespace kv::dictionary
