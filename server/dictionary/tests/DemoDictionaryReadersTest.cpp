// The readers on the demo installation's dictionary (demo/dictionary): the dictionary loads, domain
// users and the general administrator sign on by name and password, and menus and metadata come
// back with their chapters.

#include "server/dictionary/tests/DictionaryTestSupport.h"

#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/SeedSource.h"

#include <functional>

namespace kv::dictionary::testing {
namespace {

// The module numbers are separated by newlines and passed to every reader that takes a module
// list. A call with total access returns exactly these five.
constexpr const char* kDemoModules = "10001\n10002\n10003\n10010\n10024";

// Replaces the base fixture's schema-and-fixture load with the demo builder. The shared fixture
// script is therefore never run for these tests.
class DemoDictionaryReaders : public DictionaryTest {
protected:
    void Load(Connection& database) override
    {
        // Seed passwords are enciphered under the same public key that Enciphered uses. This lets
        // the sign-on cases below match against them with the private key the fixture installs.
        demo::BuildDictionary(database, demo::ParseSeed(demo::DemoSeedSource()), demo::CipherWithKey(PublicKeyFile()));
    }
};

// Each reader runs with fresh Variants. The expected row counts are those of the demo seed.
TEST_P(DemoDictionaryReaders, EveryLoadReaderReadsTheDictionary)
{
    auto module = Module();
    struct Read { const char* name; std::function<void(Variant&, Variant&)> run; int rows; };
    for (const Read& r : std::vector<Read>{
             {"domains", [&](Variant& d, Variant& v) { module->GetDomainsInformation(d, v); }, 2},
             {"servers", [&](Variant& d, Variant& v) { module->GetServerInformation("", "", "", {}, true, d, v); }, 2},
             {"users", [&](Variant& d, Variant& v) { module->GetInformationUsers(d, v); }, 5},
             {"companies", [&](Variant& d, Variant& v) { module->GetInformationCompanies(d, v); }, 4},
             {"roles", [&](Variant& d, Variant& v) { module->GetInformationRoles(d, v); }, 36},
             {"sources", [&](Variant& d, Variant& v) { module->GetInformationUpdateSources(d, v); }, 1},
             {"administrators", [&](Variant& d, Variant& v) { module->GetInformationAdmAccess(d, v); }, 5},
             {"processes", [&](Variant& d, Variant& v) { module->GetProcesses(kDemoModules, d, v); }, 24},
             {"dll files", [&](Variant& d, Variant& v) { module->GetDllFiles(d, v); }, 8},
         }) {
        Variant data, value;
        r.run(data, value);
        // The streamed message is evaluated only when the assertion fails, so Failure(value) is
        // non-null whenever it is dereferenced.
        ASSERT_EQ(Failure(value), nullptr) << r.name << ": " << Failure(value)->Message;
        EXPECT_EQ(VarToRecordsetRef(data)->RecordCount(), r.rows) << r.name;
    }
    std::string version;
    Variant value;
    module->GetSystemVersion(version, value);
    EXPECT_EQ(version, "1.0.0");

    Variant companies;
    module->GetInformationCompanies(companies, value);
    RecordsetRef rows = VarToRecordsetRef(companies);
    // The filter leaves company 2. Its rsCompanies chapter is compared sorted, so the row order
    // the reader returns does not matter.
    rows->setFilter("idEmpresa = 2");
    EXPECT_EQ(VarToStr(rows->Value("ClaveBD")), "demo");
    EXPECT_EQ(RowsText(*VarToRecordsetRef(rows->Value("rsCompanies")), true), "2|2|ana|\n2|4|jmunoz|\n");
}

TEST_P(DemoDictionaryReaders, DomainUsersAndTheGeneralAdministratorSignOn)
{
    struct Case { const char* user; std::string password; bool valid; };
    // Together the cases show that domain and user match regardless of letter case, while the
    // password does not. A bare name signs on as the general administrator. An empty password
    // matches a user who has none stored.
    for (const Case& c : std::vector<Case>{{"CENTRAL\\ana", Enciphered("demo"), true},
                                           {"central\\ANA", Enciphered("demo"), true},
                                           {"CENTRAL\\ana", Enciphered("Demo"), false},
                                           {"SUCURSALES\\marta", Enciphered("demo"), true},
                                           {"ADMIN", Enciphered("demo"), true},
                                           {"CENTRAL\\jmunoz", "", true}}) {
        // valid starts as the opposite of the expected result, so a reader that never assigned it
        // would fail every case.
        bool valid = !c.valid;
        Variant value;
        Module()->ValidateUserPassWord(c.user, c.password, valid, value);
        ASSERT_EQ(Failure(value), nullptr) << c.user;
        EXPECT_EQ(valid, c.valid) << c.user;
    }
    Variant companies, value;
    Module()->GetUserCompanies("CENTRAL\\ana", companies, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(ColumnText(companies, "NombreEmpresa"), "Comercial Andes Ltda.,Distribuidora Pacífico S.A.,");
    Variant roles;
    Module()->GetRolesByUserIdCompanyId(2, 2, roles, value);
    EXPECT_EQ(ColumnText(roles, "NombreRol"), "Contador,");
}

TEST_P(DemoDictionaryReaders, MenusOfAUserAndOfTheAdministrator)
{
    auto module = Module();
    Variant data, value;
    // The same user sees two of the five modules in company 2. In company 1, marked in the call as
    // total access, the user sees all five.
    module->GetModules("ana", "Pacífico", "PC-9", 2, 2, kDemoModules, data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(ColumnText(data, "NumeroModulo"), "10001,10024,");
    module->GetModules("ana", "Andes", "PC-9", 2, 1, kDemoModules, data, value);   // total access
    EXPECT_EQ(ColumnText(data, "NumeroModulo"), "10001,10002,10003,10010,10024,");

    module->GetMenuItems("ana", "Pacífico", "PC-9", 2, 2, 10001, Variant(), false, kDemoModules, data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(ColumnText(data, "IDMenu"), "101,102,103,104,105,106,107,108,");
    // Only the boolean differs from the previous call, and it drops items 102, 107 and 108.
    module->GetMenuItems("ana", "Pacífico", "PC-9", 2, 2, 10001, Variant(), true, kDemoModules, data, value);
    EXPECT_EQ(ColumnText(data, "IDMenu"), "101,103,104,105,106,");
    // Module 0 with a search text returns just the item whose description holds it. The lowercase
    // "balance" still finds "Balance general".
    module->GetMenuItems("ana", "Pacífico", "PC-9", 2, 2, 0, Variant("balance"), false, kDemoModules, data, value);
    EXPECT_EQ(ColumnText(data, "DescripcionMenu"), "Balance general,");

    module->GetMenuItemsAdm(50, kDemoModules, data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(ColumnText(data, "IDMenu"), "900,901,902,903,904,");
}

TEST_P(DemoDictionaryReaders, MetadataWithItsChapters)
{
    auto module = Module();
    Variant data, value;
    // ColumnText keeps the reader's order, so the expected list also checks the order of the
    // fields within the dataset's chapter.
    module->GetSystemTable(Variant("Cliente"), data, value);
    ASSERT_EQ(Failure(value), nullptr);
    RecordsetRef table = VarToRecordsetRef(data);
    ASSERT_EQ(table->RecordCount(), 1);
    EXPECT_EQ(ColumnText(table->Value("rsCampo"), "Campo"), "Codigo,Nombre,Rut,TipoCliente,Descuento,Zona,");

    module->GetLookupFields_rs("Facturas", "Factura", data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // The braces enclose the chapter rows, flattened recursively inside the parent row.
    EXPECT_EQ(RowsText(data, true), "Clientes|Factura|2|{2|Codigo|Código|S|Identificación|\n"
                                    "2|Nombre|Razón social|S|Identificación|\n}|\n");

    module->GetProcessLookUpInfo(Variant(3030), data, value);
    ASSERT_EQ(Failure(value), nullptr);
    RecordsetRef lookup = VarToRecordsetRef(data);
    EXPECT_EQ(VarToStr(lookup->Value("ProgID")), "KvVentas.ClientesBusqueda");
    EXPECT_EQ(ColumnText(lookup->Value("rsCamposLookUp"), "Campo"), "Codigo,Nombre,Rut,");

    module->GetDatasetsForAdditionalFields(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    RecordsetRef additional = VarToRecordsetRef(data);
    ASSERT_EQ(additional->RecordCount(), 2);
    EXPECT_EQ(RowsText(*VarToRecordsetRef(additional->Value("rsItemDominio")), true), "3|Centro|\n3|Norte|\n3|Sur|\n");

    // An empty condition reads both halves of the union unfiltered.
    module->GetAllMasks({}, data, value);
    EXPECT_EQ(ColumnText(data, "NombreMascara"), "Cantidad,Cantidad,Fecha corta,Importe,RUT,");
    module->GetCompanyConfig({}, data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // Missing variables read as Null, and VarToStr turns Null into an empty text.
    EXPECT_EQ(ColumnText(data, "IDVarMascara"), ",,1,2,1,2,3,");   // companies 3 and 4 have no variables
}

// The dictionary holds every account's password: an SQLite dictionary that the group or others may
// open is refused, naming the file, until its owner makes it private again.
TEST_P(DemoDictionaryReaders, DictionaryOpenToOthersIsRefused)
{
    if (GetParam() != DatabaseType::SQLITE) GTEST_SKIP() << "only an SQLite dictionary is a file";
    const std::filesystem::path file = root() / "Diccionario.sqlite";
    struct Case { std::filesystem::perms mode; bool served; };
    // 0644 lets others read the file and 0660 lets the group read and write it; both are refused.
    // Putting 0600 last leaves the file private after the loop.
    for (const Case c : {Case{std::filesystem::perms(0644), false}, Case{std::filesystem::perms(0660), false},
                         Case{std::filesystem::perms(0600), true}}) {
        std::filesystem::permissions(file, c.mode);
        Variant users, value;
        Module()->GetInformationUsers(users, value);
        if (c.served) {
            ASSERT_EQ(Failure(value), nullptr) << Failure(value)->Message;
            continue;
        }
        // std::oct prints the refused mode in octal in the failure message.
        ASSERT_NE(Failure(value), nullptr) << std::oct << int(c.mode);
        EXPECT_NE(Failure(value)->NativeMessage.find("El diccionario \"Diccionario.sqlite\" es accesible para otros usuarios "
                                                     "(debe tener permisos 600)"),
                  std::string::npos)
            << Failure(value)->NativeMessage;
    }
}

// Instantiates the suite with the DatabaseType values that GetParam() reads in SetUp and in the
// permission test.
KV_DICTIONARY_BACKENDS(DemoDictionaryReaders);

} // namespace
} // namespace kv::dictionary::testing
