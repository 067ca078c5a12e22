// The readers that load the dictionary, on SQLite and PostgreSQL, against tests/data/fixture.sql.

#include "server/dictionary/tests/DictionaryTestSupport.h"

#include "runtime/data/connection/Command.h"

namespace kv::dictionary::testing {
namespace {

// Adds nothing to DictionaryTest. gtest builds a new fixture for each test, so every test starts
// from the same installation, and KV_DICTIONARY_BACKENDS at the end runs each test once per
// database type.
class LoadReaders : public DictionaryTest {};

TEST_P(LoadReaders, DomainsComeWithTheirNamesInUpperCase)
{
    Variant data, value;
    // Readers report through their out arguments rather than by throwing. A failure shows only in
    // value, so every test checks Failure(value) before it trusts data.
    Module()->GetDomainsInformation(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(FieldNames(data), "IdDominioCuenta,DescripcionDominioCuenta,Habilitada,CantEmpresas,CantUsuarios,"
                                "NombreDominiocuenta");
    // The lines are sorted because the statement fixes no order. The last column holds the
    // domain's name in upper case: KOVEX and OTRO.
    EXPECT_EQ(RowsText(data, true), "1|Dominio principal|S|2|3|KOVEX|\n2|Otro dominio|N|1|0|OTRO|\n");
}

TEST_P(LoadReaders, ServersDataShapedCarryTheirDomainsAsChapters)
{
    Variant data, value;
    // The user, company and terminal texts are arbitrary. An empty condition with shaped set gives
    // one row per server, with a chapter of its domain rows.
    Module()->GetServerInformation("u", "c", "t", {}, true, data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // SRV01 has two domain rows in its chapter and SRV02 has one. SRV03 and SRV04 have none and
    // show an empty "{}" chapter.
    EXPECT_EQ(RowsText(data, true), "1|SRV01|10.0.0.1|S|S|{1|1|\n1|2|\n}|\n2|SRV02|10.0.0.2|S|N|{2|1|\n}|\n"
                                    "3|SRV03|10.0.0.3|N|S|{}|\n4|SRV04|10.0.0.4|N|N|{}|\n");
}

// A condition is bound, never written into the statement: a value that would change the statement
// only finds no server.
TEST_P(LoadReaders, ServerConditionsAreBoundValues)
{
    // Lower-case "dbms" and "srv03" still match, so column names and text values compare without
    // regard to case. Without shaping, a server appears once per domain, so SRV01 comes twice, and
    // SRV03 and SRV04 (no domains) are missing.
    struct Case { DictionaryCondition filter; bool shaped; const char* names; };
    for (const Case& c : std::vector<Case>{
             {{{"dbms", "S"}}, true, "SRV01,SRV02,"},
             {{{"DBMS", "S"}, {"ComponentesMTS", "N"}}, false, "SRV02,"},
             {{{"NombreServer", "srv03"}}, true, "SRV03,"},
             {{{"NombreServer", "x' or 'a'='a"}}, true, ""},
             {{}, false, "SRV01,SRV01,SRV02,"},
         }) {
        Variant data, value;
        Module()->GetServerInformation("u", "c", "t", c.filter, c.shaped, data, value);
        // The expected names are streamed so that a failing assertion shows which case failed.
        ASSERT_EQ(Failure(value), nullptr) << c.names;
        EXPECT_EQ(ColumnText(data, "NombreServer"), c.names);
    }
}

TEST_P(LoadReaders, ServerConditionOnAnotherColumnIsAnErrorResult)
{
    Variant data, value;
    // The key is not a server column, so the reader refuses the condition and returns an error
    // result instead of running it.
    Module()->GetServerInformation("ana", "Norte", "PC-9", {{"1=1) or (1", 1}}, true, data, value);
    auto failure = Failure(value);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->Component, "Talvo_DictionaryMtsR");
    EXPECT_EQ(failure->Method, "GetServerInformation");
    // On this failure data is never assigned and stays the empty Variant it started as.
    EXPECT_TRUE(data.isEmpty());
}

TEST_P(LoadReaders, ServersByTypeFlags)
{
    // Both flags false selects servers that are neither kind (SRV04). One flag true selects every
    // server with that flag, whatever the other is. Both true selects servers that are both
    // (SRV01).
    struct Case { bool database; bool application; const char* rows; };
    for (const Case& c : std::vector<Case>{{false, false, "SRV04,"}, {true, true, "SRV01,"},
                                           {true, false, "SRV01,SRV02,"}, {false, true, "SRV01,SRV03,"}}) {
        Variant data, value;
        Module()->GetServersByType("PC-9", c.database, c.application, data, value);
        ASSERT_EQ(Failure(value), nullptr);
        // The reader fixes no order, so the recordset is sorted by name before its column is read.
        VarToRecordsetRef(data)->setSort("NombreServer");
        EXPECT_EQ(ColumnText(data, "NombreServer"), c.rows) << c.database << c.application;
    }
}

TEST_P(LoadReaders, UsersRolesSourcesAndAdministratorAccess)
{
    // One module serves the four readers in turn, and they share the data and value variables.
    auto module = Module();
    Variant data, value;
    module->GetInformationUsers(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // The apostrophes in o'brien and O'Brien come back intact. admin's last column is Null.
    EXPECT_EQ(RowsText(data, true), "1|ana|N|Ana Pérez|N|1|\n2|o'brien|N|Pat O'Brien|S|1|\n"
                                    "3|admin|N|Administrador|N|null|\n4|bea|S|Bea Ruiz|N|1|\n");

    module->GetInformationRoles(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // These lines are left unsorted, so the reader's own order is checked. Role 2 repeats once per
    // process number (1000 to 1111), while roles 1 and 3 have a single row with Null there.
    EXPECT_EQ(RowsText(data), "1|Total|null|S|N|100|50|10|1|\n2|Parcial|1000|N|S|10|5|1|1|\n"
                              "2|Parcial|1010|N|S|10|5|1|1|\n2|Parcial|1011|N|S|10|5|1|1|\n"
                              "2|Parcial|1030|N|S|10|5|1|1|\n2|Parcial|1111|N|S|10|5|1|1|\n3|Vacio|null|N|N|0|0|0|1|\n");

    module->GetInformationUpdateSources(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(data), "1|Central|HTTP|http://actualizaciones|upd|upd|80|\n");

    module->GetInformationAdmAccess(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(data, true), "510|1|3|5010|\n511|1|3|5011|\n");
}

// Company passwords come back in clear text; the dictionary keeps them enciphered.
TEST_P(LoadReaders, CompaniesWithTheirUsersAndClearPasswords)
{
    Variant data, value;
    Module()->GetInformationCompanies(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // Norte's password comes back as pw-norte. Sur's is an empty string and Este's is Null, and
    // RowsText keeps the two apart.
    EXPECT_EQ(RowsText(data, true),
              "1|Norte|db_norte|MSSQL|sa|pw-norte|SRV01|S|1|{1|1|ana|\n1|2|o'brien|\n}|\n"
              "2|Sur|db_sur|MSSQL|sa||SRV02|S|1|{2|1|ana|\n}|\n"
              "3|Este|db_este|PGSQL|null|null|SRV01|N|2|{}|\n");
    // The test's own connection reads the stored column directly, which shows that the stored form
    // is not the clear text the reader returned.
    Command stored(Database(), "Select ClaveBD From Empresa Where IdEmpresa = 1");
    EXPECT_NE(VarToStr(stored.Execute()->Value(0)), "pw-norte");
}

TEST_P(LoadReaders, ProcessesOfTheListedModules)
{
    // Modules come as text, one per line. In the second case, spaces, a carriage return and a
    // blank line are skipped. Empty text gives no rows and no failure.
    struct Case { const char* modules; const char* rows; };
    for (const Case& c : std::vector<Case>{
             {"20\n", "20|2000|\n20|2010|\n"},
             {" 20 \r\n\n30", "20|2000|\n20|2010|\n30|3000|\n"},
             {"", ""},
         }) {
        Variant data, value;
        Module()->GetProcesses(c.modules, data, value);
        ASSERT_EQ(Failure(value), nullptr) << c.modules;
        EXPECT_EQ(RowsText(data, true), c.rows) << c.modules;
    }
    Variant data, value;
    Module()->GetProcesses("10\n10) or (1=1", data, value);
    auto failure = Failure(value);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->Method, "GetProcesses");
}

// Newer dictionaries (server version 8.91.000 and later, compared as numbers) name the classes in
// ComponenteCOMPlus; older ones in ObjetoNegocio.
TEST_P(LoadReaders, DllFilesByServerVersion)
{
    // Both expected sets have the same first three columns. ClassGuid and ProgId show which table
    // supplied the classes: {NEW-n} with Ventas, or {OLD-n} with Viejo.
    const std::string newer = "CLIENTES|K|libclientes.so|{NEW-2}|Ventas.Clientes|\n"
                              "PEDIDOS|K|libclientes.so|{NEW-2}|Ventas.Clientes|\n"
                              "PEDIDOS|L|libventas.so|{NEW-1}|Ventas.Pedidos|\n"
                              "RPT_PEDIDOS|RF|libclientes.so|{NEW-2}|Ventas.Clientes|\n"
                              "RPT_PEDIDOS|RP|libventas.so|{NEW-1}|Ventas.Pedidos|\n";
    const std::string older = "CLIENTES|K|libclientes.so|{OLD-2}|Viejo.Clientes|\n"
                              "PEDIDOS|K|libclientes.so|{OLD-2}|Viejo.Clientes|\n"
                              "PEDIDOS|L|libventas.so|{OLD-1}|Viejo.Pedidos|\n"
                              "RPT_PEDIDOS|RF|libclientes.so|{OLD-2}|Viejo.Clientes|\n"
                              "RPT_PEDIDOS|RP|libventas.so|{OLD-1}|Viejo.Pedidos|\n";
    struct Case { const char* version; const std::string& rows; };
    // Versions compare part by part as numbers. So "8.100" is newer because 100 > 91, even though
    // it sorts before "8.91.000" as text. An empty version counts as older.
    for (const Case& c : std::vector<Case>{{"8.90.999", older}, {"8.91.000", newer}, {"10.0.000", newer},
                                           {"8.100", newer}, {"", older}}) {
        SetServerVersion(c.version);
        Variant data, value;
        Module()->GetDllFiles(data, value);   // a fresh module: its command still rewrites
        ASSERT_EQ(Failure(value), nullptr) << c.version;
        // Both layouts answer with the same column names, so a caller does not see which table was
        // read.
        EXPECT_EQ(FieldNames(data), "NombreCompLogico,TipoObjetoNegocio,DllName,ClassGuid,ProgId");
        EXPECT_EQ(RowsText(data), c.rows) << c.version;
    }
}

TEST_P(LoadReaders, SystemVersionIsTheFirstRowsVersion)
{
    // version starts as "x" so the test can see that the reader overwrites it.
    std::string version = "x";
    Variant value;
    Module()->GetSystemVersion(version, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(version, "9.10.000");
    Database().Execute("Delete From DatoFijo");
    Module()->GetSystemVersion(version, value);
    // With DatoFijo emptied, the version becomes "" rather than keeping "9.10.000" from the first
    // call.
    EXPECT_EQ(version, "");
}

// A failing reader returns normally with the driver's error result (component, its own method
// name, the catalogue's texts) and the failure registered; the out data stays as it was.
TEST_P(LoadReaders, FailureBecomesTheDriversErrorResult)
{
    Database().Execute("Drop Table LCNCampo");
    Database().Execute("Drop Table LCNTabla");
    Database().Execute("Drop Table LookUpCampo");
    Database().Execute("Drop Table LookUpMenu");
    Database().Execute("Drop Table CampoAdicional");
    Database().Execute("Drop Table Campo");
    // data starts with a value so the test can confirm that a failing reader leaves it untouched.
    Variant data("sin tocar"), value;
    auto module = Module();
    module->GetSystemTable(Variant(), data, value);
    auto failure = Failure(value);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->Component, "Talvo_DictionaryMtsR");
    EXPECT_EQ(failure->Method, "GetProcessLookUpInfo");   // this reader's errors always said so
    EXPECT_NE(failure->ErrorCode, 0);
    EXPECT_FALSE(failure->Message.empty());
    EXPECT_EQ(VarToStr(data), "sin tocar");
    ASSERT_FALSE(registrations_.empty());
    // RecordingRegistrar appends each registration, so back() holds the one from this failure.
    EXPECT_EQ(registrations_.back().method, "GetProcessLookUpInfo");

    // The module goes on working after a failure.
    module->GetDomainsInformation(data, value);
    EXPECT_EQ(Failure(value), nullptr);
}

// Test names end in /Sqlite or /Postgres.
KV_DICTIONARY_BACKENDS(LoadReaders);

} // namespace
} // namespace kv::dictionary::testing
