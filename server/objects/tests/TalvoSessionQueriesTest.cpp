// What a signed-on user may see and what the installation holds, asked of the session object with
// the real data object and dictionary: the module list with its branch rule, menus, program files,
// metadata, installation facts and the product the system-information service describes.

#include "server/objects/tests/SessionTestSupport.h"

#include "runtime/com/IDispatchObj.h"
#include "runtime/data/Recordset.h"
#include "runtime/data/connection/Connection.h"
#include "server/dictionary/tests/DictionaryTestSupport.h"

#include <filesystem>
#include <optional>

namespace kv::objects::testing {
namespace {

namespace fs = std::filesystem;
using dictionary::testing::ColumnText;

// The installation of SessionDataTest with modules 10010 and 10024 (root options that ana's and
// luis's roles and the administrator's role in "no company" open), module 50's administration menu,
// and program files. Company Norte (ana) keeps its branch table in a SQLite file the test writes;
// company Sur (luis) names a database that cannot be opened.
class SessionQueries : public SessionDataTest {
protected:
    void Load(Connection& database) override
    {
        SessionDataTest::Load(database);
        database.Execute(
            "INSERT INTO OpcionMenu (IdOpcionMenu, IdOpcionMenuPadre, DescripcionMenu, NumeroModulo, Nivel, "
            "OrdenEnNivel, EsVisible, EsUltimoNodo, SoportaHTML) VALUES "
            "(1001, NULL, 'Sucursal', 10010, 0, 6, 'S', 'N', 'S'), (1002, NULL, 'Casa central', 10024, 0, 7, 'S', 'N', 'S'), "
            "(600, NULL, 'Seguridad', 50, 0, 8, 'S', 'N', 'N'), (610, 600, 'Roles', 50, 1, 1, 'S', 'S', 'N')");
        database.Execute("INSERT INTO AtributoMenu (IdAtributo, IdOpcionMenu, NumeroAtributo) VALUES "
                         "(1, 1001, 10010), (1, 1002, 10024), (1, 600, 6000), (1, 610, 6010)");
        database.Execute("INSERT INTO RolAtributo (IdRol, IdAtributo, IdOpcionMenu) VALUES "
                         "(2, 1, 1001), (2, 1, 1002), (3, 1, 1001), (3, 1, 1002)");
        // Permissions of the general administrator outside any company (the table wants the row).
        database.Execute("INSERT INTO Empresa (IdEmpresa, NombreEmpresa, Habilita, IdServer, IdDominioCuenta) VALUES (0, 'Ninguna', 'N', 1, 2)");
        database.Execute("INSERT INTO Permiso (IdUsuario, IdEmpresa, IdRol) VALUES (3, 0, 2)");
        database.Execute("UPDATE Empresa SET TipoBD = 'SQLITE', NombreBD = ? WHERE IdEmpresa = 1",
                         std::vector<Variant>{Variant(BranchDatabase().string())});
        database.Execute("UPDATE Empresa SET TipoBD = 'SQLITE', NombreBD = ? WHERE IdEmpresa = 2",
                         std::vector<Variant>{Variant((root() / "sin-carpeta" / "sur.db").string())});
        database.Execute(
            "INSERT INTO Archivo (IdArchivo, NombreArchivo, DescArchivo, DirectorioCliente, VersionArchivo, "
            "MinimaVersionSoportada, Registrable) VALUES "
            "(1, 'talvocli.exe', 'Cliente', 'BIN', '2.0.0.0', '1.5.0.0', 'S'), "
            "(2, ' TalvoUpdateAdministrator.exe ', 'Actualizador', 'UPD', '3.0', '1.0', 'S'), "
            "(3, 'libotro.so', 'Biblioteca', 'LIB', '2.0', '1.0', 'S')");
    }

    fs::path BranchDatabase() const { return root() / "norte.db"; }

    // The company's branch table: absent, or with the rows given (nullopt for a Null number).
    void WriteBranchTable(std::optional<std::vector<std::pair<std::optional<int>, std::optional<int>>>> rows)
    {
        Connection company(DatabaseType::SQLITE, "Data Source=" + BranchDatabase().string());
        company.Open();
        company.Execute("DROP TABLE IF EXISTS CTA107");
        if (rows) {
            company.Execute("CREATE TABLE CTA107 (NRO_SUCURS INTEGER, SUCUR_CCEN INTEGER)");
            const auto number = [](std::optional<int> n) { return n ? Variant(std::int32_t{*n}) : Variant::null(); };
            for (const auto& [branch, head] : *rows)
                company.Execute("INSERT INTO CTA107 (NRO_SUCURS, SUCUR_CCEN) VALUES (?, ?)",
                                std::vector<Variant>{number(branch), number(head)});
        }
        company.Close();
    }

    // A session object of the server with the installation put into it.
    std::unique_ptr<ObjectHandle> InstallationSession(const std::string& name = "SRV1")
    {
        auto handle = Session(name);
        Call<ISessionProperties>(*handle, [&](ISessionProperties& p) { p.Set_HlNumber(key_); });
        return handle;
    }

    std::string Modules(const std::string& descriptor, const std::string& server = "SRV1")
    {
        auto handle = InstallationSession(server);
        Variant modules, value;
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetModules(descriptor, modules, value); });
        EXPECT_EQ(NativeMessage(value), "");
        return ColumnText(modules, "NumeroModulo");
    }
};

// A company whose branch table names branch 3 of head office 1 loses the head-office-only module
// 10010; a table with no row, equal numbers, a zero or a Null, or none at all, loses 10024.
TEST_P(SessionQueries, TheBranchTableHidesOneOfTheTwoBranchModules)
{
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-1");
    using Rows = std::vector<std::pair<std::optional<int>, std::optional<int>>>;
    struct Case {
        const char* why;
        std::optional<Rows> table;
        const char* modules;
    };
    for (const Case& c : std::vector<Case>{
             {"branch 3 of head office 1", Rows{{3, 1}}, "10,20,10024,"},
             {"only the first row counts", Rows{{3, 1}, {2, 2}}, "10,20,10024,"},
             {"no row", Rows{}, "10,20,10010,"},
             {"equal numbers", Rows{{2, 2}}, "10,20,10010,"},
             {"a zero branch", Rows{{0, 1}}, "10,20,10010,"},
             {"a zero head office", Rows{{3, 0}}, "10,20,10010,"},
             {"a Null reads 0", Rows{{3, std::nullopt}}, "10,20,10010,"},
             {"no branch table", std::nullopt, "10,20,10010,"},
         }) {
        WriteBranchTable(c.table);
        EXPECT_EQ(Modules(ana), c.modules) << c.why;
    }
}

// No company: the list is the dictionary's as it is. A company database that cannot be opened gives
// no branch numbers, which reads as a head office.
TEST_P(SessionQueries, TheBranchRuleNeedsACompanyAndTreatsAnUnreadableDatabaseAsHeadOffice)
{
    WriteBranchTable(std::vector<std::pair<std::optional<int>, std::optional<int>>>{{3, 1}});
    const std::string admin = AddSession("SRV1", 0, "admin", "", "CAJA-1");
    EXPECT_EQ(Modules(admin), "10,10010,10024,");
    const std::string luis = AddSession("SRV1", 1, "luis", "Sur", "CAJA-2");
    EXPECT_EQ(Modules(luis), "20,10010,");
    EXPECT_FALSE(fs::exists(root() / "sin-carpeta"));

    // A missing file in a folder that is there is not made by reading it.
    fs::remove(BranchDatabase());
    EXPECT_EQ(Modules(AddSession("SRV1", 1, "ana", "Norte", "CAJA-3")), "10,20,10010,");
    EXPECT_FALSE(fs::exists(BranchDatabase()));
}

// The signed-on user's companies, modules and menu, here and through the owning server.
TEST_P(SessionQueries, ASignedOnUserSeesHisCompaniesModulesAndMenuFromEitherServer)
{
    WriteBranchTable(std::vector<std::pair<std::optional<int>, std::optional<int>>>{{3, 1}});
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-1");
    for (const char* server : {"SRV1", "SRV2"}) {
        auto handle = InstallationSession(server);
        Variant companies, items, value;
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetUserCompanies(ana, companies, value); });
        EXPECT_EQ(NativeMessage(value), "") << server;
        EXPECT_EQ(ColumnText(companies, "NombreEmpresa"), "Norte,") << server;
        EXPECT_EQ(Modules(ana, server), "10,20,10024,") << server;
        Call<ITalvoSession>(*InstallationSession(server),
                            [&](ITalvoSession& s) { s.GetMenuItems(ana, 10, Variant(), false, items, value); });
        EXPECT_EQ(NativeMessage(value), "") << server;
        EXPECT_EQ(ColumnText(items, "IDMenu"), "110,") << server;
    }
}

// The administration menus are the same whatever the search text and the web flag say; another
// module's menu does honour them.
TEST_P(SessionQueries, AdministrationMenusIgnoreTheFilterAndTheWebFlag)
{
    const std::string ana = AddSession("SRV1", 1, "ana", "Norte", "CAJA-1");
    const auto menu = [&](std::int32_t module, const Variant& filter, bool web) {
        Variant items, value;
        Call<ITalvoSession>(*InstallationSession(),
                            [&](ITalvoSession& s) { s.GetMenuItems(ana, module, filter, web, items, value); });
        EXPECT_EQ(NativeMessage(value), "") << module;
        return ColumnText(items, "IDMenu");
    };
    struct Case {
        std::int32_t module;
        const char* options;
    };
    for (const Case& c : std::vector<Case>{{50, "600,610,"}, {51, "500,510,"}}) {
        EXPECT_EQ(menu(c.module, Variant(), false), c.options) << c.module;
        EXPECT_EQ(menu(c.module, Variant("zzz"), true), c.options) << c.module;
    }
    EXPECT_EQ(menu(10, Variant("zzz"), false), "");
}

// Terminals get the log-on server program rewritten and the update administrator as it is, and
// nothing else; GetFiles2 hands over the whole list untouched.
TEST_P(SessionQueries, TerminalsGetOnlyTheTwoProgramFilesAndGetFiles2GetsThemAll)
{
    Variant files, all, value;
    Call<ITalvoSession>(*InstallationSession(), [&](ITalvoSession& s) { s.GetFiles(files, value); });
    EXPECT_EQ(NativeMessage(value), "");
    EXPECT_EQ(ColumnText(files, "IdArchivo"), "2,1,");   // the reader orders by description
    EXPECT_EQ(ColumnText(files, "DirectorioCliente"), "UPD,DAS,");
    EXPECT_EQ(ColumnText(files, "MinimaVersionSoportada"), "1.0,0.0.0.0,");
    EXPECT_EQ(ColumnText(files, "Registrable"), "S,N,");
    EXPECT_EQ(ColumnText(files, "VersionArchivo"), "3.0,2.0.0.0,");

    Call<ITalvoSession>(*InstallationSession(), [&](ITalvoSession& s) { s.GetFiles2(all, value); });
    EXPECT_EQ(NativeMessage(value), "");
    EXPECT_EQ(ColumnText(all, "IdArchivo"), "2,3,1,");
    EXPECT_EQ(ColumnText(all, "DirectorioCliente"), "UPD,LIB,BIN,");
    EXPECT_EQ(ColumnText(all, "Registrable"), "S,S,S,");

    Database().Execute("DELETE FROM Archivo WHERE IdArchivo < 3");
    Call<ITalvoSession>(*InstallationSession(), [&](ITalvoSession& s) { s.GetFiles(files, value); });
    EXPECT_EQ(NativeMessage(value), "");
    ASSERT_NE(VarToRecordsetRef(files), nullptr);
    EXPECT_EQ(VarToRecordsetRef(files)->RecordCount(), 0);
}

// The methods that name no session read the installation put into the object; without one, the
// data module has no installation to read and each fails under its own name.
TEST_P(SessionQueries, DictionaryMethodsReadTheInstallationPutIntoTheObject)
{
    using Body = std::function<void(ITalvoSession&, Variant& data, Variant& value)>;
    struct Case {
        const char* errorName;
        Body call;
        const char* logName = nullptr;   // the method's name, where it differs from its error name
    };
    Variant other;
    const std::vector<Case> cases{
        {"GetMask", [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetMetaInformation(d, other, other, v); },
         "GetMetaInformation"},
        {"GetBusinessObjects", [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetBusinessObjects(d, other, v); }},
        {"GetProcessMetaInfo", [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetProcessMetaInfo(d, v); }},
        {"GetProcessLookUpInfo",
         [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetProcessLookUpInfo(Variant(), d, v); }},
        {"GetSystemTable", [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetSystemTable(Variant(), d, v); }},
        {"GetToolbarMenu", [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetToolbarMenu_rs(110, d, v); },
         "GetToolbarMenu_rs"},
        {"GetDatasets_rs", [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetDatasets_rs("Clientes", d, v); }},
        {"GetFields_rs", [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetFields_rs("Clientes", d, v); }},
        {"GetAsociatedProcesses_rs",
         [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetAsociatedProcesses_rs(110, d, v); }},
        {"GetLookupFields_rs",
         [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetLookupFields_rs("PEDIDOS", "Clientes", d, v); }},
        {"GetFiles", [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetFiles(d, v); }},
        {"GetFiles", [&](ITalvoSession& s, Variant& d, Variant& v) { s.GetFiles2(d, v); }, "GetFiles2"},
    };
    for (const Case& c : cases) {
        Variant data, value;
        Call<ITalvoSession>(*InstallationSession(), [&](ITalvoSession& s) { c.call(s, data, value); });
        EXPECT_EQ(NativeMessage(value), "") << c.errorName;
        EXPECT_NE(VarToRecordsetRef(data), nullptr) << c.errorName;

        Call<ITalvoSession>(*Session("SRV1"), [&](ITalvoSession& s) { c.call(s, data, value); });
        EXPECT_NE(Code(value), 0) << c.errorName;
        const std::string logName = "TTalvoSession." + std::string(c.logName ? c.logName : c.errorName);
        const std::string log = LogText();
        for (const char* tag : {"| INICIO | ", "| SALIDA | "}) {
            const std::string line = tag + logName;
            const bool found = log.find(line + "\n") != std::string::npos || log.find(line + "\r\n") != std::string::npos;
            EXPECT_TRUE(found) << line;
        }
    }
}

// The product type letters become their names; every text comes back upper-cased.
TEST_P(SessionQueries, ProductInfoNamesTheSystemTypeAndUpperCasesTheRest)
{
    struct Case {
        const char* tipoSistema;
        const char* systemType;
    };
    for (const Case& c : std::vector<Case>{
             {"g", "GESTION"}, {"G", "GESTION"}, {"i", "ESTUDIOS_CONTABLES"}, {"p", "PUNTO_VENTA"},
             {"gestión", "GESTIÓN"}, {"", ""}}) {
        source_.set("server PROD 0", std::string("HlNumber=PROD\r\nTipoSistema=<S>") + c.tipoSistema +
                                         "\r\nCountryCustomization=<S>ar\r\nCategory=<S>pyme\r\n");
        std::string type = "-", country = "-", category = "-";
        Variant value;
        Call<ITalvoSession>(*Session("SRV1"),
                            [&](ITalvoSession& s) { s.GetProductInfo("PROD", type, country, category, value); });
        EXPECT_EQ(NativeMessage(value), "") << c.tipoSistema;
        EXPECT_EQ(type, c.systemType) << c.tipoSistema;
        EXPECT_EQ(country, "AR");
        EXPECT_EQ(category, "PYME");
    }

    source_.set("server NADA 0", "SysInfoException=Instalación desconocida");
    std::string type, country, category;
    Variant value;
    Call<ITalvoSession>(*Session("SRV1"),
                        [&](ITalvoSession& s) { s.GetProductInfo("NADA", type, country, category, value); });
    EXPECT_NE(NativeMessage(value).find("Instalación desconocida"), std::string::npos) << NativeMessage(value);
}

// The update sources' password goes only to a trusted caller (the service's account, a trusted
// group, a peer server), not to any account the transport merely identified; it is not kept in the
// recordset for anyone else, not even as an original value.
TEST_P(SessionQueries, UpdateSourcePasswordsGoOnlyToTrustedCallers)
{
    CallerInfo forwarded;
    forwarded.trusted = true;
    forwarded.forwarded = true;
    struct Case {
        const char* who;
        CallerInfo caller;
        const char* password;
    };
    for (const Case& c : std::vector<Case>{{"unproven", CallerInfo{}, ""},
                                           {"program of another account", Untrusted("DOMINIO\\ana"), ""},
                                           {"peer server", forwarded, "clave"},
                                           {"trusted program", LocalProgram(), "clave"}}) {
        Variant sources, value;
        Call<ITalvoSession>(
            *Session("SRV1"), [&](ITalvoSession& s) { s.GetUpdateSources(key_, sources, value); }, c.caller);
        EXPECT_EQ(NativeMessage(value), "") << c.who;
        EXPECT_EQ(ColumnText(sources, "UsuarioFTP_HTTP"), "upd,") << c.who;
        EXPECT_EQ(ColumnText(sources, "ClaveFTP_HTTP"), c.password + std::string(",")) << c.who;
        const std::string saved = VarToRecordsetRef(sources)->SaveToBytes();
        EXPECT_EQ(saved.find("clave") != std::string::npos, *c.password != '\0') << c.who;
    }
    EXPECT_EQ(LogText().find("clave"), std::string::npos);
}

// The installation's version and servers as the data object keeps them; a failure names the
// installation asked about.
TEST_P(SessionQueries, VersionAndServersComeFromTheDataObject)
{
    std::string version = "-";
    Variant servers, value;
    Call<ITalvoSession>(*Session("SRV1"), [&](ITalvoSession& s) { s.GetSystemVersion(key_, version, value); });
    EXPECT_EQ(NativeMessage(value), "");
    EXPECT_EQ(version, "2.3.1");
    EXPECT_NE(LogText().find("TTalvoSession.GetSystemVersion"), std::string::npos);
    Call<ITalvoSession>(*Session("SRV1"), [&](ITalvoSession& s) { s.GetServers(key_, servers, value); });
    EXPECT_EQ(NativeMessage(value), "");
    EXPECT_NE(ColumnText(servers, "NombreServer").find("SRV1,SRV2,"), std::string::npos);

    Call<ITalvoSession>(*Session("SRV1"), [&](ITalvoSession& s) { s.GetServers("NADA", servers, value); });
    EXPECT_NE(Code(value), 0);
}

// A late-bound call takes the arguments in the interface's order and answers through the by-ref ones.
TEST_P(SessionQueries, LateBoundProductInfoAnswersThroughItsOutArguments)
{
    source_.set("server PROD 0", "HlNumber=PROD\r\nTipoSistema=<S>p\r\nCountryCustomization=<S>uy\r\nCategory=<S>c\r\n");
    Variant type, country, category, value = Variant("antes");
    std::vector<Variant> args{Variant::reference(value), Variant::reference(category), Variant::reference(country),
                              Variant::reference(type), Variant("PROD")};
    HResult hr = E_FAIL;
    Call<IDispatchObj>(*Session("SRV1"), [&](IDispatchObj& object) {
        hr = object.Invoke(dispid_ITalvoSession::GetProductInfo, DISPATCH_METHOD, args, nullptr, nullptr);
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(type, Variant("PUNTO_VENTA"));
    EXPECT_EQ(country, Variant("UY"));
    EXPECT_EQ(category, Variant("C"));
    EXPECT_TRUE(value.isEmpty());
}

KV_SESSION_TESTS(SessionQueries);

} // namespace
} // namespace kv::objects::testing
