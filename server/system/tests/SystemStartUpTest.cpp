// An installation starts up from its dictionary database and answers every lookup the server
// objects make, on SQLite and on PostgreSQL.

#include "server/system/tests/SystemTestSupport.h"

#include "server/system/tests/DictionaryText.h"

#include "platform/result/PlatformExceptions.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/system/InstallationModules.h"

#include <algorithm>

namespace kv::system::testing {
namespace {

using StartUp = SystemTest;

// The ids in ascending order (the permission rows come in no fixed order).
std::vector<std::int32_t> UserIds(const std::vector<TTD_User*>& users)
{
    // Sorting makes the comparison independent of the order the reader produced the users in.
    std::vector<std::int32_t> ids;
    for (const TTD_User* u : users) ids.push_back(u->IdUser);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Names are looked up ignoring case: "Central" finds the domain stored as "CENTRAL", and "luis"
// and "JOSÉ" find users the same way.
TEST_P(StartUp, LoadsDomainsServersAndUsers)
{
    auto system = StartedSystem();
    TTD_Dictionary& d = system->TD_Dictionary();
    ASSERT_EQ(d.TD_Domains().Count(), 2u);
    TTD_Domain* central = d.TD_Domains().FindByName("Central");
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->NombreDominiocuenta, "CENTRAL");   // the reader upper-cases names
    EXPECT_EQ(central->DescripcionDominioCuenta, "Casa central");
    EXPECT_TRUE(central->Habilitada);
    EXPECT_EQ(central->CantEmpresas, 10);
    EXPECT_EQ(central->CantUsuarios, 50);
    EXPECT_FALSE(d.TD_Domains().FindById(2)->Habilitada);

    ASSERT_EQ(d.TD_Servers().Count(), 3u);
    TTD_Server* srv01 = d.TD_Servers().FindByName("srv01");
    ASSERT_NE(srv01, nullptr);
    EXPECT_TRUE(srv01->DBMS && srv01->ComponentesMTS);
    EXPECT_EQ(srv01->Domains().size(), 2u);
    EXPECT_EQ(srv01->GetDomainById(2), d.TD_Domains().FindById(2));
    EXPECT_EQ(d.TD_Servers().FindByName("10.0.0.2")->NombreServer, "SRV02");   // by address too
    EXPECT_EQ(d.TD_Servers().FindByName("SRV02")->GetDomainById(2), nullptr);
    EXPECT_EQ(d.TD_Servers().FindByName("SRV09"), nullptr);

    // The central domain holds users 1, 2 and 5. The general administrator is not among them: it
    // is kept apart with domain id 0.
    EXPECT_EQ(UserIds({central->TD_Users().FindById(1), central->TD_Users().FindById(2)}), (std::vector<int>{1, 2}));
    EXPECT_EQ(central->TD_Users().Count(), 3u);
    TTD_User* jose = central->TD_Users().FindByName("JOSÉ");
    ASSERT_NE(jose, nullptr);
    EXPECT_EQ(jose->IdUser, 5);
    EXPECT_TRUE(jose->UsuarioRed);
    EXPECT_TRUE(central->TD_Users().FindByName("luis")->ConsultaSimple);
    EXPECT_EQ(central->TD_Users().FindByName("admin"), nullptr);
    ASSERT_EQ(d.TD_GeneralAdmUsers().Count(), 1u);
    EXPECT_EQ(d.TD_GeneralAdmUsers().FindByName("ADMIN")->IdDominioCuenta, 0);
    EXPECT_EQ(d.TD_Domains().FindById(2)->TD_Users().Count(), 1u);
}

// Each role's bitmaps carry its process numbers; a role with total access gets none, a role without
// process numbers (one row with a null number) is still loaded.
TEST_P(StartUp, LoadsRolesWithTheirBitmaps)
{
    auto system = StartedSystem();
    const TTD_Roles& roles = system->TD_Dictionary().TD_Domains().FindById(1)->TD_Roles();
    ASSERT_EQ(roles.Count(), 4u);

    // A role with total access keeps both bitmaps all zero; access comes from the AccesoTotal flag
    // instead.
    const TTD_Rol& total = *roles.FindByName("total");
    EXPECT_TRUE(total.AccesoTotal);
    EXPECT_EQ(total.Access.TalvoAccess, AccessBitmap(TalvoAccessSize, 0));
    EXPECT_EQ(total.Access.CustomAccess, AccessBitmap(CustomAccessSize, 0));

    const TTD_Rol& contador = *roles.FindByName("Contador");
    AccessBitmaps expected;
    // The expected bitmaps are built with the same SetAccessBit used by the loader. Comparing both
    // arrays covers 999, 1000 and 1010 whichever array each number falls in.
    for (const std::int32_t action : {1000, 1010, 999}) SetAccessBit(action, expected);
    EXPECT_EQ(contador.Access.TalvoAccess, expected.TalvoAccess);
    EXPECT_EQ(contador.Access.CustomAccess, expected.CustomAccess);
    EXPECT_EQ(contador.CantRegistroBuscar, 500);
    EXPECT_EQ(contador.CantRegistroMultidimensional, 1000);
    EXPECT_EQ(contador.TamanioReporte, 200);
    EXPECT_EQ(contador.IdDominioCuenta, 1);
    // The Talvo bitmap is sized to TalvoAccessSize even though only three bits are set.
    EXPECT_EQ(contador.TalvoAccess().array().elementCount(), TalvoAccessSize);

    EXPECT_TRUE(roles.FindByName("Vendedor")->BuscarMaximo);
    EXPECT_TRUE(HasAccessBit(2000, roles.FindByName("Vendedor")->Access));
    // "Sin opciones" is the role read from one row with a null process number: it is loaded, with
    // an empty bitmap.
    EXPECT_EQ(roles.FindByName("Sin opciones")->Access.TalvoAccess, AccessBitmap(TalvoAccessSize, 0));

    const TTD_Roles& south = system->TD_Dictionary().TD_Domains().FindById(2)->TD_Roles();
    ASSERT_EQ(south.Count(), 1u);
    EXPECT_TRUE(HasAccessBit(2010, south.FindByName("supervisor")->Access));

    // MergeRoles takes role names separated by '\n'. The merged bitmap holds the bits of both
    // roles, and its search count is 500, the Contador value.
    const MergedRoles merged = roles.MergeRoles("Contador\nVendedor");
    EXPECT_TRUE(HasAccessBit(1010, merged.Access) && HasAccessBit(2000, merged.Access));
    EXPECT_EQ(merged.CantRegistroBuscar, 500);
}

TEST_P(StartUp, LoadsCompaniesWithServerUsersAndClearPassword)
{
    auto system = StartedSystem();
    TTD_Domain& central = *system->TD_Dictionary().TD_Domains().FindById(1);
    TTD_Company* norte = central.TD_Companies().FindByName("NORTE");
    ASSERT_NE(norte, nullptr);
    EXPECT_EQ(norte->IdEmpresa, 1);
    // ClaveBD returns the password in clear, while the database keeps it enciphered.
    EXPECT_EQ(norte->ClaveBD(), "pw-norte");
    EXPECT_EQ(norte->TD_Server, system->TD_Dictionary().TD_Servers().FindByName("SRV01"));
    // A company's users come from the permission rows: Norte has 1 and 2, Sur has 2 and 5, and
    // user 5 is not in Norte.
    EXPECT_EQ(UserIds(norte->Users()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(norte->HasUser(2));
    EXPECT_FALSE(norte->HasUser(5));
    TTD_Company* sur = central.TD_Companies().FindById(2);
    EXPECT_EQ(UserIds(sur->Users()), (std::vector<int>{2, 5}));
    TTD_Company* este = system->TD_Dictionary().TD_Domains().FindById(2)->TD_Companies().FindById(3);
    ASSERT_NE(este, nullptr);
    EXPECT_FALSE(este->Habilitada);
    // The disabled company in domain 2 gives an empty password.
    EXPECT_EQ(este->ClaveBD(), "");
}

// An "MSSQL" company yields connection strings; for a type without a provider the caller's texts
// stay (the PostgreSQL and SQLite types: CompanyConnectionTest.cpp).
TEST_P(StartUp, CompanyConnectionStringsForMssqlOnly)
{
    // The type is changed before the start-up, so the loaded company 2 already has the type
    // without a provider.
    Execute("UPDATE Empresa SET TipoBD = 'ORACLE' WHERE IdEmpresa = 2");
    auto system = StartedSystem();
    TTD_Companies& companies = system->TD_Dictionary().TD_Domains().FindById(1)->TD_Companies();
    std::string plain = "antes", shaped = "antes";
    // For company 2 both strings keep the caller's "antes". For the MSSQL company 1 both are
    // overwritten, and rfind(prefix, 0) == 0 checks that each starts with its provider.
    companies.FindById(2)->GetStrConnections(plain, shaped);
    EXPECT_EQ(plain, "antes");
    EXPECT_EQ(shaped, "antes");
    companies.FindById(1)->GetStrConnections(plain, shaped);
    EXPECT_EQ(plain.rfind("Provider=SQLOLEDB.1;", 0), 0u) << plain;
    EXPECT_EQ(shaped.rfind("Provider=MSDataShape.1;", 0), 0u) << shaped;
    for (const std::string& s : {plain, shaped}) {
        EXPECT_NE(s.find("db_norte"), std::string::npos) << s;
        EXPECT_NE(s.find("SRV01"), std::string::npos) << s;
        EXPECT_NE(s.find("pw-norte"), std::string::npos) << s;
    }
}

TEST_P(StartUp, LoadsProcessesOfTheInstallationsModulesAndAdministratorAccess)
{
    auto system = StartedSystem();
    EXPECT_TRUE(system->ProcesosIniciados());
    TTD_Processes& processes = system->TD_Dictionary().TD_Processes();
    EXPECT_EQ(processes.Count(), 6u);
    struct Case { std::int32_t process, module; };
    // GetModuleOf answers -1 for a number no loaded process has, such as 999 or 3. Both 7 and
    // 64999 belong to module 51.
    for (const Case c : std::vector<Case>{{1000, 10}, {1010, 10}, {2010, 20}, {7, 51}, {64999, 51}, {999, -1}, {3, -1}})
        EXPECT_EQ(processes.GetModuleOf(c.process), c.module) << c.process;

    // Administrator 3 gets exactly bits 1000 and 7; administrator 1 gets an empty custom bitmap.
    const AccessBitmaps admin = system->TD_Dictionary().TD_AdministratorAccesses().GetAdministratorAccess(3);
    AccessBitmaps expected;
    SetAccessBit(1000, expected);
    SetAccessBit(7, expected);
    EXPECT_EQ(admin.TalvoAccess, expected.TalvoAccess);
    EXPECT_EQ(admin.CustomAccess, expected.CustomAccess);
    EXPECT_EQ(system->TD_Dictionary().TD_AdministratorAccesses().GetAdministratorAccess(1).CustomAccess,
              AccessBitmap(CustomAccessSize, 0));
}

TEST_P(StartUp, ModuleListIsTheModulesOfTheRootOptions)
{
    // InstallationModules reads through the reader module directly, with no started system, and
    // gives each module followed by '\n'.
    dictionary::TTalvo_DictionaryMtsR module(key_);
    EXPECT_EQ(InstallationModules(module), "10\n20\n30\n51\n");
}

TEST_P(StartUp, DllFilesAreFoundByComponentAndKind)
{
    auto system = StartedSystem();
    TTD_DllFiles& files = system->TD_Dictionary().TD_DllFiles();
    EXPECT_EQ(files.Count(), 4u);
    struct Case { const char* name; const char* kind; const char* dll; const char* progId; };
    // Both the name and the kind select a file, compared ignoring case: "Rpt_Pedidos" with "rf"
    // and "RPT_PEDIDOS" with "RP" give different DLLs.
    for (const Case c : std::vector<Case>{{"PEDIDOS", "L", "libventas.so", "Ventas.Pedidos"},
                                          {"pedidos\\Cabecera\\x", "k", "libclientes.so", "Ventas.Clientes"},
                                          {"Rpt_Pedidos", "rf", "libclientes.so", "Ventas.Clientes"},
                                          {"RPT_PEDIDOS", "RP", "libventas.so", "Ventas.Pedidos"}}) {
        const TTD_DllFile* file = files.FindDllFile(c.name, c.kind);
        ASSERT_NE(file, nullptr) << c.name << " " << c.kind;
        EXPECT_EQ(file->DllName, c.dll);
        EXPECT_EQ(file->ProgId, c.progId);
    }
    // An unknown kind finds nothing, and a name with a leading backslash finds nothing either.
    EXPECT_EQ(files.FindDllFile("PEDIDOS", "E"), nullptr);
    EXPECT_EQ(files.FindDllFile("\\PEDIDOS", "L"), nullptr);
}

TEST_P(StartUp, KeepsVersionFoldersCountryServerNameAndUpdateSources)
{
    auto system = StartedSystem();
    EXPECT_EQ(system->SystemVersion(), "2.3.1");
    // The system folder is the root's "system" folder with a trailing slash.
    EXPECT_EQ(system->SystemDir(), (root() / "system").string() + "/");
    EXPECT_EQ(system->CountryCode(), "CL");
    EXPECT_EQ(system->ServerName(), "PC-01");
    ASSERT_EQ(system->TD_Dictionary().TD_UpdateSources().Count(), 1u);
    const TTD_UpdateSource& source = *system->TD_Dictionary().TD_UpdateSources().Get(0);
    EXPECT_EQ(source.NombreServer, "Central");
    EXPECT_EQ(source.DireccionActualizacion, "http://actualizaciones");
    EXPECT_EQ(source.Puerto, 80);
}

TEST_P(StartUp, FailedReaderEndsTheStartUp)
{
    Execute("ALTER TABLE FuenteActualizacion RENAME TO FuenteVieja");
    // The system is built and started by hand, not through StartedSystem, so the throw of StartUp
    // itself is what is checked.
    TTD_System system(key_);
    EXPECT_THROW(system.StartUp(), EInfoVResult);
}

// Only newline-terminated lines are taken: "b\na\n" gives {"a", "b"}, and any text after the last
// '\n' is left out.
std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The reads run at once, yet a start-up that meets several failures raises the first in the reading
// order: domains, servers, users, companies, roles, update sources, administrator accesses, DLL
// files, version. Each failure carries the name of the reader that failed.
TEST_P(StartUp, FirstFailureInTheReadingOrderEndsTheStartUp)
{
    struct Case { std::vector<std::string> tables; const char* method; };
    // Each case renames tables so that one or more readers fail. The expected method is the
    // earliest of them in the reading order; for example, with DatoFijo and
    // AtributoMenuAdministrador gone, administrator accesses precede version, so
    // GetInformationAdmAccess is raised.
    for (const Case& c : std::vector<Case>{
             {{"FuenteActualizacion"}, "GetInformationUpdateSources"},
             {{"RolAtributo"}, "GetInformationRoles"},
             {{"DatoFijo", "RolAtributo", "Permiso"}, "GetInformationCompanies"},
             {{"DatoFijo", "AtributoMenuAdministrador"}, "GetInformationAdmAccess"},
             {{"DatoFijo"}, "GetSystemVersion"},
         }) {
        // The suffixed names are restored after each case, so the next case starts from the intact
        // database.
        for (const std::string& table : c.tables) Execute("ALTER TABLE " + table + " RENAME TO " + table + "Vieja");
        TTD_System system(key_);
        try {
            system.StartUp();
            ADD_FAILURE() << c.method << ": the start-up succeeded";
        } catch (const EInfoVResult& error) {
            // The failure is taken from the VResult the exception carries; a null result would
            // mean the reader's name was lost.
            const auto failure = dictionary::testing::Failure(error.VResult());
            ASSERT_NE(failure, nullptr);
            EXPECT_EQ(failure->Method, c.method);
        }
        for (const std::string& table : c.tables) Execute("ALTER TABLE " + table + "Vieja RENAME TO " + table);
    }
}

// A second start-up reloads the dictionary from the database: one copy of every item, and the
// sessions linked to the reloaded items.
TEST_P(StartUp, SecondStartUpReloadsInsteadOfAddingCopies)
{
    auto system = StartedSystem();
    TTD_Session& ana = SignOn(*system, 1, "ana", "Norte", "CAJA-1");
    TTD_Session& admin = SignOn(*system, 0, "admin", "", "CAJA-2");
    std::string expected = DictionaryText(system->TD_Dictionary());
    // The expected text is the first load's text with only the updated full name changed, so any
    // other difference, such as a duplicated item, fails the comparison.
    expected.replace(expected.find("Ana Pérez"), std::string("Ana Pérez").size(), "Ana Otra");
    Execute("UPDATE Usuario SET NombreCompleto = 'Ana Otra' WHERE IdUsuario = 1");

    // StartUp runs again on the started system, reloading in place; the sessions must survive and
    // be relinked.
    system->StartUp();
    TTD_Dictionary& d = system->TD_Dictionary();
    // PostgreSQL hands an updated row back last: the lines are compared in any order.
    EXPECT_EQ(SortedLines(DictionaryText(d)), SortedLines(expected));
    ASSERT_EQ(system->TD_Sessions().Count(), 2u);
    ASSERT_NE(ana.TD_User(), nullptr);
    EXPECT_EQ(ana.TD_User()->NombreCompleto, "Ana Otra");
    // Both sessions now point at the reloaded user and company objects, so the new full name is
    // seen through ana.
    EXPECT_EQ(ana.TD_User(), d.TD_Domains().FindById(1)->TD_Users().FindById(1));
    EXPECT_EQ(ana.TD_Company(), d.TD_Domains().FindById(1)->TD_Companies().FindById(1));
    EXPECT_EQ(admin.TD_User(), d.TD_GeneralAdmUsers().FindById(3));
}

// The processes are read apart: a failure is logged, leaves ProcesosIniciados false and raises nothing.
TEST_P(StartUp, ProcessesThatCannotBeReadAreRetriedLater)
{
    auto system = StartedSystem();
    Execute("ALTER TABLE OpcionMenu RENAME TO OpcionVieja");
    RecordsetRef processes;
    // A failed process read gives a null recordset rather than an exception, and ProcesosIniciados
    // stays false.
    EXPECT_NO_THROW(processes = system->DoStartUpProcesses());
    EXPECT_EQ(processes, nullptr);
    EXPECT_FALSE(system->ProcesosIniciados());
    Execute("ALTER TABLE OpcionVieja RENAME TO OpcionMenu");
    // Once the table is back, the retry returns all 6 process rows and sets ProcesosIniciados.
    processes = system->DoStartUpProcesses();
    ASSERT_NE(processes, nullptr);
    EXPECT_EQ(processes->RecordCount(), 6);
    EXPECT_TRUE(system->ProcesosIniciados());
}

KV_DICTIONARY_BACKENDS(StartUp);

} // namespace
} // namespace kv::system::testing
