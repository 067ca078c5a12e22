// Modules and menu options of a user in a company. In the fixture, ana has a total-access role in
// Sur (company 2) and a partial role in Norte (company 1) that opens options 100, 110, 111 and 130.

#include "server/dictionary/tests/DictionaryTestSupport.h"

#include "runtime/data/connection/Command.h"
#include "server/dictionary/DictionaryStatements.h"
#include "server/dictionary/ReaderFrame.h"

#include <algorithm>
#include <filesystem>

namespace kv::dictionary::testing {
namespace {

constexpr const char* kMenuColumns = "IDMenu,IDPadre,DescripcionMenu,NombreExe,DirectorioExe,ParametroExe,"
                                     "NumeroModulo,Nivel,OrdenEnNivel,NumeroAcceso,ArchivoAyuda,Imagen16,Imagen32,"
                                     "NombreModulo,NombreBuscar";

class MenuReaders : public DictionaryTest {
protected:
    // The IDMenu column of GetMenuItems for ana.
    std::string MenuIds(std::int32_t company, std::int32_t module, const Variant& filter, bool web,
                        const char* modules = "10\n20\n30")
    {
        Variant data, value;
        Module()->GetMenuItems("ana", "Sur", "PC-9", 1, company, module, filter, web, modules, data, value);
        if (auto failure = Failure(value)) return "failed: " + failure->Message;
        EXPECT_EQ(FieldNames(data), kMenuColumns);
        return ColumnText(data, "IDMenu");
    }
};

TEST_P(MenuReaders, ModulesOfTheUser)
{
    struct Case { std::int32_t company; const char* modules; const char* names; };
    for (const Case& c : std::vector<Case>{
             {2, "10\n20\n30", "Ventas,Compras,"},   // total access: every visible root, by order
             {1, "10\n20\n30", "Ventas,"},           // by role
             {2, "20", "Compras,"},
             {2, "", ""},
         }) {
        Variant data, value;
        Module()->GetModules("ana", "Sur", "PC-9", 1, c.company, c.modules, data, value);
        ASSERT_EQ(Failure(value), nullptr);
        EXPECT_EQ(FieldNames(data), "DescripcionMenu,NumeroModulo,ArchivoAyuda,Imagen16,Imagen32");
        EXPECT_EQ(ColumnText(data, "DescripcionMenu"), c.names) << c.company << " " << c.modules;
    }
}

// Without a search text the options under each level-1 option come depth-first, children by level
// and order.
TEST_P(MenuReaders, MenuTreeFlattenedDepthFirst)
{
    Variant data, value;
    Module()->GetMenuItems("ana", "Sur", "PC-9", 1, 2, 10, Variant(), false, "10\n20", data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(data), "110|100|Operaciones|null|null|null|10|1|1|1010|null|null|null|Ventas|null|\n"
                              "112|110|Facturas|facturas|/bin|null|10|2|1|1012|12|null|null|Ventas|null|\n"
                              "111|110|Pedidos de venta|pedidos|/bin|-p|10|2|2|1011|11|null|null|Ventas|BuscarPedidos|\n"
                              "120|100|Informes||null|null|10|1|2|1020|null|null|null|Ventas|null|\n"
                              "130|100|Clientes|clientes|/bin|null|10|1|3|1030|13|null|null|Ventas|null|\n");
}

TEST_P(MenuReaders, MenuItemsByAccessSearchAndWebClient)
{
    struct Case { std::int32_t company; std::int32_t module; Variant filter; bool web; const char* modules; const char* ids; };
    for (const Case& c : std::vector<Case>{
             {2, 0, Variant(), false, "10\n20", ""},                  // no module, no search: nothing
             {2, 0, Variant::null(), true, "10\n20", ""},
             {1, 10, Variant(), false, "10\n20", "110,111,130,"},     // only what the role opens
             {2, 10, Variant(), true, "10\n20", "110,111,130,"},      // web: no Facturas, empty folder dropped
             {2, 0, Variant("PEDIDO"), false, "10\n20", "111,"},      // leaves only, ignoring case
             {2, 0, Variant("o"), false, "10\n20", "111,210,"},       // flat, by description, across modules
             {2, 20, Variant("o"), false, "10\n20", "210,"},
             {2, 0, Variant("O'B"), false, "10\n20", ""},
             {2, 0, Variant("%"), false, "20", "210,"},
             {2, 10, Variant(), false, "20", ""},                    // a module the installation does not offer
         }) {
        EXPECT_EQ(MenuIds(c.company, c.module, c.filter, c.web, c.modules), c.ids)
            << c.company << "/" << c.module << "/" << VarToStr(c.filter) << "/" << c.web;
    }
}

TEST_P(MenuReaders, AdministrationMenus)
{
    Variant data, value;
    Module()->GetMenuItemsAdm(50, "10\n20", data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(FieldNames(data), kMenuColumns);
    EXPECT_EQ(RowsText(data), "500|null|Administración|null|null|null|50|0|5|5000|null|null|null|Administración|null|\n"
                              "510|500|Usuarios|null|null|null|50|1|1|5010|null|null|null|Administración|null|\n"
                              "511|510|Alta de usuarios|usuarios|/adm|null|50|2|1|5011|null|null|null|Administración|null|\n");
    Module()->GetMenuItemsAdm(49, "", data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(data), "");
}

// Without an "Acceso" attribute the access attribute is 1 all the same.
TEST_P(MenuReaders, AccessAttributeDefaultsToOne)
{
    auto module = Module();
    EXPECT_EQ(module->GetAccessID(), 1);
    Database().Execute("Update Atributo Set DescripcionAtributo = 'Ingreso' Where IdAtributo = 1");
    EXPECT_EQ(module->GetAccessID(), 1);
    EXPECT_TRUE(module->IsTotalAccess(1, 2));
    EXPECT_FALSE(module->IsTotalAccess(1, 1));
    EXPECT_FALSE(module->IsTotalAccess(2, 1));
}

// A module keeps its open SQLite connection from one read to the next, as long as it serves the
// same file: the session settings and the isolation level go to it once, not before every read.
// A dictionary file replaced under the same name is read anew; a file opened to others is refused
// even on the open connection. A server database is connected anew for each read.
TEST_P(MenuReaders, ReadsKeepTheOpenConnectionWhileItServesTheSameFile)
{
    auto module = Module();
    Connection& connection = module->AdoConnDiccio().Connection();
    std::vector<std::string> seen;   // every statement the connection runs, before the dialect pass
    const StatementRewriter dialect = connection.statementRewriter();
    connection.setStatementRewriter([&seen, dialect](std::string_view sql, DatabaseType type) {
        seen.emplace_back(sql);
        return dialect(sql, type);
    });
    const auto modules = [&] {
        Variant data, value;
        seen.clear();
        module->GetModules("ana", "Sur", "PC-9", 1, 2, "10", data, value);
        if (auto failure = Failure(value)) return "failed: " + failure->NativeMessage;
        return ColumnText(data, "DescripcionMenu");
    };
    const auto settings = [&] {
        return std::count_if(seen.begin(), seen.end(), [](const std::string& sql) { return sql.starts_with("Set "); });
    };
    const bool sqlite = GetParam() == DatabaseType::SQLITE;
    EXPECT_EQ(modules(), "Ventas,");
    // Two settings and the isolation level; on a server database before each of the read's two statements.
    const auto first = settings();
    EXPECT_EQ(first, sqlite ? 3 : 6) << "at the first read";
    EXPECT_EQ(modules(), "Ventas,");
    EXPECT_EQ(settings(), sqlite ? 0 : first) << "at the second read";
    if (!sqlite) return;

    const std::filesystem::path file = root() / "Diccionario.sqlite", copy = root() / "Copia.sqlite";
    std::filesystem::copy_file(file, copy);
    {
        Connection other(DatabaseType::SQLITE, "Data Source=" + copy.string());
        other.Open();
        other.Execute("Update OpcionMenu Set DescripcionMenu = 'Ventas nuevas' Where IdOpcionMenu = 100");
    }
    std::filesystem::rename(copy, file);
    EXPECT_EQ(modules(), "Ventas nuevas,");
    EXPECT_EQ(settings(), 3) << "connected anew";

    std::filesystem::permissions(file, std::filesystem::perms(0640));
    EXPECT_NE(modules().find("es accesible para otros usuarios"), std::string::npos);
    std::filesystem::permissions(file, std::filesystem::perms(0600));
    EXPECT_EQ(modules(), "Ventas nuevas,");
}

// SQLite and PostgreSQL run the menu of a user's roles in the form that checks the roles per option;
// it answers exactly the rows, in the same order, of the form SQL Server runs. Role 3 here overlaps
// role 2, so user 2 reaches options 110 and 111 through both of his roles in company 1; it opens
// option 120 for attribute 2 only.
TEST_P(MenuReaders, RoleMenuFormsAnswerTheSameRows)
{
    Database().Execute("INSERT INTO AtributoMenu (IdAtributo, IdOpcionMenu, NumeroAtributo) VALUES (2, 120, 1120)");
    Database().Execute("INSERT INTO RolAtributo (IdRol, IdAtributo, IdOpcionMenu) VALUES "
                       "(3, 1, 110), (3, 1, 111), (3, 1, 112), (3, 1, 210), (3, 2, 111), (3, 2, 120)");
    const std::string byLevel = " Order by O.Nivel, O.OrdenEnNivel ";
    const std::string search = " and O.DescripcionMenu Like ? and (O.EsUltimoNodo = 'S') ";
    const std::string byName = " Order by O.DescripcionMenu, O.NumeroModulo ";
    struct Case { const char* user; const char* company; const char* access; std::string tail; Variant text; const char* ids; };
    for (const Case& c : std::vector<Case>{
             {"1", "1", "1", " and O.NumeroModulo = 10" + byLevel, Variant(), "110,130,111,"},
             {"2", "1", "1", " and O.NumeroModulo = 10" + byLevel, Variant(), "110,130,112,111,"},
             {"2", "1", "1", " and O.NumeroModulo = 10 and (O.SoportaHTML = 'S' or O.EsUltimoNodo = 'N') " + byLevel,
              Variant(), "110,130,111,"},
             {"2", "1", "1", search + byName, Variant("%e%"), "130,111,210,"},
             {"2", "1", "2", " and O.NumeroModulo = 10" + byLevel, Variant(), "120,111,"},   // another attribute
             {"1", "2", "1", " and O.NumeroModulo = 10" + byLevel, Variant(), ""},       // a role without options
             {"3", "1", "1", search + byName, Variant("%"), ""},                          // no permission at all
         }) {
        std::string rows[2];
        std::string ids;
        for (int form = 0; form < 2; ++form) {
            const char* from = form == 0 ? statements::kMenuByRoleFrom : statements::kMenuByRoleFromExists;
            Command menu(Database(), statements::kMenuColumns + Fill(from, {c.user, c.company, c.access}) +
                                         " and pa.NumeroModulo in  (10, 20, 30) " + c.tail);
            if (!c.text.isEmpty()) menu.Parameters() = {c.text};
            const Variant answer(ObjectRef(menu.Execute()));
            rows[form] = RowsText(answer);
            if (form == 0) ids = ColumnText(answer, "IDMenu");
        }
        EXPECT_EQ(rows[1], rows[0]) << "user " << c.user << ", company " << c.company << c.tail;
        EXPECT_EQ(ids, c.ids) << "user " << c.user << ", company " << c.company << c.tail;
    }
}

KV_DICTIONARY_BACKENDS(MenuReaders);

} // namespace
} // namespace kv::dictionary::testing
