// The module list of the current company: built once from the company's module rows, skipping the
// modules that are never shown, and built again after a change of company.

#include "launcher/core/tests/menu/MenuTestSupport.h"

namespace kv::launcher::menutest {
namespace {

using ModuleList = MenuAdapterTest;

// The list's keys in order, which are module numbers as text.
std::vector<std::string> Lines(const TModuleList& list)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
    return lines;
}

TEST_F(ModuleList, HiddenModulesGetNoEntryAndNamesLoseTheirAmpersands)
{
    // 10016, 10025 and 51 are modules that are never shown, so only 10015 and 10026 should remain.
    server->company->modules = Variant(ModulesRecordset(
        {{10015, "&Distribución"}, {10016, "&Herramientas"}, {10025, "Administración"}, {51, "Otro"},
         {10026, "&Indicadores && tableros"}}));
    TModuleList& list = adapter->GetModules();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"10015", "10026"}));
    EXPECT_EQ(list.Objects(0).Name, "Distribución");
    EXPECT_EQ(list.Objects(0).Number, 10015);
    EXPECT_EQ(list.Objects(0).ImageName, "");
    // Both ampersands of "&&" go, which leaves two spaces.
    EXPECT_EQ(list.Objects(1).Name, "Indicadores  tableros");
    EXPECT_FALSE(list.Objects(1).MenuLoaded);
    EXPECT_NE(list.Objects(1).MenuTree, nullptr);
    // The list is built once and the same object is answered again.
    EXPECT_EQ(&adapter->GetModules(), &list);   // later requests answer the same list
}

TEST_F(ModuleList, ACompanyWithoutModuleRowsOrRecordsetHasAnEmptyList)
{
    server->company->modules = Variant(ModulesRecordset({}));
    EXPECT_EQ(adapter->GetModules().Count(), 0u);

    std::string message;
    ASSERT_TRUE(adapter->ChangeCompany(2, message));
    // An empty Variant, unlike an empty recordset, carries no rows at all; this is set after the
    // company change, so the new list is built from it.
    server->company->modules = Variant();   // no recordset at all
    EXPECT_EQ(adapter->GetModules().Count(), 0u);
}

TEST_F(ModuleList, WithoutATreeFactoryModulesHaveNoTree)
{
    // An empty factory leaves every module without a tree.
    adapter->SetMenuTreeFactory({});
    server->company->modules = Variant(ModulesRecordset({{10001, "&Ventas"}}));
    EXPECT_EQ(adapter->GetModules().Objects(0).MenuTree, nullptr);
    adapter->LoadModuleMenu(10001);   // nothing to fill: no error
    EXPECT_FALSE(adapter->GetModules().Objects(0).MenuLoaded);
}

TEST_F(ModuleList, ABadRowEndsTheWalkKeepingTheModulesBefore)
{
    RecordsetRef rows = Recordset::Create();
    // The number field is text here, so every value must first convert to a number.
    rows->Fields().Append("NumeroModulo", adVarWChar, 10);
    rows->Fields().Append("DescripcionMenu", adVarWChar, 50);
    rows->Open();
    rows->LoadRow(std::vector<Variant>{Variant("10001"), Variant("&Ventas")});
    // "diez" does not convert, which stops the walk; 10003 after it is never read.
    rows->LoadRow(std::vector<Variant>{Variant("diez"), Variant("&Stock")});
    rows->LoadRow(std::vector<Variant>{Variant("10003"), Variant("&Compras")});
    server->company->modules = Variant(rows);
    EXPECT_EQ(Lines(adapter->GetModules()), (std::vector<std::string>{"10001"}));
}

TEST_F(ModuleList, AChangedCompanyGetsItsOwnListAndARefusedChangeKeepsTheOld)
{
    server->company->modules = Variant(ModulesRecordset({{10001, "&Ventas"}}));
    ASSERT_EQ(adapter->GetModules().Count(), 1u);

    server->acceptCompanyChange = false;
    std::string message;
    EXPECT_FALSE(adapter->ChangeCompany(2, message));
    EXPECT_EQ(message, "Empresa no habilitada");
    EXPECT_EQ(Lines(adapter->GetModules()), (std::vector<std::string>{"10001"}));

    server->acceptCompanyChange = true;
    ASSERT_TRUE(adapter->ChangeCompany(2, message));
    server->company->modules = Variant(ModulesRecordset({{10002, "&Stock"}, {10003, "&Compras"}}));
    EXPECT_EQ(Lines(adapter->GetModules()), (std::vector<std::string>{"10002", "10003"}));
    // The copy made by ScriptedLogOn::ChangeCompany carries the id "2".
    EXPECT_EQ(adapter->GetCompany()->CompanyId(), "2");   // the view asks the server anew
}

} // namespace
} // namespace kv::launcher::menutest
