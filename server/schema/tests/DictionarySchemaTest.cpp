/*
 * Checks the dictionary schema in two ways. First it checks the table description itself: unique
 * names, keys that point at existing columns, and foreign keys that point at earlier tables or
 * their own table. Then it checks the schema as created on an SQLite file and, when a shared
 * PostgreSQL test cluster is available, on a fresh PostgreSQL database. The parameterized fixture
 * opens the connection and creates the schema in SetUp, so each TEST_P starts from empty tables.
 * ReaderRuns supplies the reader statements, which run after the SQL dialect is installed.
 */
#include "server/schema/DictionarySchema.h"
#include "server/schema/DictionarySchemaDdl.h"
#include "server/schema/tests/ReaderRuns.h"

#include "platform/ado/TCommandBR.h"
#include "platform/sql/InstallDialect.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/text/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kv::schema {
namespace {

// Names are equal regardless of ASCII letter case, so a foreign key may spell a table or column
// differently from its definition.
bool sameName(std::string_view a, std::string_view b) { return text::asciiEqualsIgnoreCase(a, b); }

// True when columns matches the primary key or one unique key of table position by position; a
// subset or reordering, such as (B, A) for key (A, B), is not a key.
bool isKeyOf(const TableDef& table, const std::vector<std::string_view>& columns)
{
    auto same = [](const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameName(a[i], b[i]))
                return false;
        return true;
    };
    if (same(table.primaryKey, columns))
        return true;
    for (const auto& unique : table.uniqueKeys)
        if (same(unique, columns))
            return true;
    return false;
}

// Every name a key, index or foreign key uses exists; a foreign key refers to a key of a table
// created before it (or of its own table); no name appears twice.
TEST(DictionaryDescription, KeysReferToExistingColumnsAndEarlierTables)
{
    // Holds the upper-cased names of tables already visited, in DictionaryTables order. It serves
    // the duplicate check and the rule that a foreign key points only backwards, so creating
    // tables in this order never meets a reference to a table not yet made.
    std::set<std::string> seen;
    for (const TableDef& t : DictionaryTables()) {
        EXPECT_TRUE(seen.insert(text::asciiUpper(t.name)).second) << "table twice: " << t.name;
        std::set<std::string> columns;
        for (const ColumnDef& c : t.columns) {
            EXPECT_TRUE(columns.insert(text::asciiUpper(c.name)).second) << t.name << "." << c.name;
            // A size is required exactly for non-integer columns: an Integer of size 0 passes,
            // while an Integer of size 4 or a text column of size 0 fails.
            EXPECT_EQ(c.size > 0, c.kind != ColumnKind::Integer) << t.name << "." << c.name;
        }
        // Gathers every column list the table uses (unique keys, primary key, indexes, foreign-key
        // columns) so one loop checks that each name resolves.
        std::vector<std::vector<std::string_view>> used = t.uniqueKeys;
        used.push_back(t.primaryKey);
        used.insert(used.end(), t.indexes.begin(), t.indexes.end());
        for (const ForeignKeyDef& fk : t.foreignKeys)
            used.push_back(fk.columns);
        for (const auto& list : used)
            for (std::string_view name : list)
                EXPECT_NE(t.findColumn(name), nullptr) << t.name << "." << name;
        // A primary key column must exist and be NOT NULL; a missing column also fails here, since
        // c is null.
        for (std::string_view pk : t.primaryKey) {
            const ColumnDef* c = t.findColumn(pk);
            EXPECT_TRUE(c && !c->nullable) << "nullable key column " << t.name << "." << pk;
        }
        for (const ForeignKeyDef& fk : t.foreignKeys) {
            const TableDef* target = FindTable(fk.table);
            // ASSERT ends the test at a foreign key to an unknown table, because target is
            // dereferenced right after.
            ASSERT_NE(target, nullptr) << t.name << " -> " << fk.table;
            // seen already holds the current table, so a self-reference passes; any other target
            // must come earlier in DictionaryTables.
            EXPECT_TRUE(sameName(target->name, t.name) || seen.count(text::asciiUpper(target->name)))
                << t.name << " refers to " << fk.table << ", which comes later";
            EXPECT_TRUE(isKeyOf(*target, fk.references)) << t.name << " -> " << fk.table;
            EXPECT_EQ(fk.columns.size(), fk.references.size()) << t.name << " -> " << fk.table;
        }
    }
}

TEST(DictionaryDescription, NamesAreFoundIgnoringCase)
{
    const TableDef* users = FindTable("USUARIO");
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->name, "Usuario");
    ASSERT_NE(users->findColumn("clave"), nullptr);
    EXPECT_EQ(users->findColumn("clave")->name, "Clave");
    EXPECT_EQ(users->findColumn("Password"), nullptr);
    // Lookup ignores only case, so a near name such as a plural is not found.
    EXPECT_EQ(FindTable("Usuarios"), nullptr);
}

TEST(DictionaryDescription, OnlySqliteAndPostgresGetASchema)
{
    // Only SQLITE and PGSQL produce statements. Of the PostgreSQL list only the first statement is
    // checked, and it must load citext.
    EXPECT_THROW(DictionarySchemaStatements(DatabaseType::MSSQL), Exception);
    EXPECT_THROW(DictionarySchemaStatements(DatabaseType::ODBC), Exception);
    EXPECT_EQ(DictionarySchemaStatements(DatabaseType::PGSQL).front(), "CREATE EXTENSION IF NOT EXISTS citext");
}

// The schema on a real database of each kind.
class DictionarySchemaOn : public ::testing::TestWithParam<DatabaseType> {
protected:
    // PostgreSQL cases get a new database on the shared cluster and are skipped without one;
    // SQLite cases use a file in the fixture's temporary folder.
    void SetUp() override
    {
        if (GetParam() == DatabaseType::PGSQL) {
            auto* cluster = kv::testing::PgTestCluster::shared();
            if (!cluster)
                GTEST_SKIP() << kv::testing::PgTestCluster::skipReason();
            // setType comes before Open because the member was constructed as SQLITE.
            connection.setType(DatabaseType::PGSQL);
            connection.Open(cluster->connectionString(cluster->createDatabase()));
        } else {
            connection.Open("Data Source=" + (folder / "dictionary.sqlite").string());
        }
        CreateDictionarySchema(connection);
    }

    // Runs one statement with positional parameters bound through a Command and returns its
    // recordset.
    RecordsetRef query(std::string sql, std::vector<Variant> parameters = {})
    {
        Command command(connection, std::move(sql));
        command.Parameters() = std::move(parameters);
        return command.Execute();
    }

    // enabled defaults to "S"; FlagsHoldOnlyUpperCaseSOrN passes other values to exercise the flag
    // check.
    void addDomain(int id, const std::string& name, const char* enabled = "S")
    {
        connection.Execute("INSERT INTO DominioCuenta (IdDominioCuenta, NombreDominioCuenta, Habilitada) VALUES (?, ?, ?)",
                           std::vector<Variant>{id, name, enabled});
    }

    kv::testing::TempFolder folder;
    // Declared after folder, so it is destroyed first and the SQLite file is closed before the
    // temporary folder goes away.
    Connection connection{DatabaseType::SQLITE};
};

TEST_P(DictionarySchemaOn, EveryTableHasEveryColumn)
{
    for (const TableDef& t : DictionaryTables()) {
        std::string columns;
        for (const ColumnDef& c : t.columns)
            columns += (columns.empty() ? "" : ", ") + std::string(c.name);
        // WHERE 1 = 2 returns no rows but still describes the fields, so a missing column fails
        // the statement, and the field count confirms that every listed column came back.
        RecordsetRef rs = query("SELECT " + columns + " FROM " + std::string(t.name) + " WHERE 1 = 2");
        EXPECT_EQ(rs->Fields().Count(), static_cast<int>(t.columns.size())) << t.name;
    }
}

// Every statement the dictionary readers run, run as they run it (through the dialect pass, the
// platform's ADO command and its data shaping), finds every table and column it names.
TEST_P(DictionarySchemaOn, ReaderStatementsRun)
{
    sql::installDialect(connection);
    const std::vector<testing::ReaderRun> runs = testing::ReaderRuns();
    // An empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(runs.empty());
    for (const testing::ReaderRun& run : runs) {
        // Each run is caught separately, so a failing statement is reported with its reader and
        // text and the remaining runs still execute.
        try {
            switch (run.way) {
            case testing::ReaderRun::Way::Rows: {
                ado::TCommandBR command(connection, run.text);
                command.setFixAdoShape(false);
                command.Parameters() = run.parameters;
                RecordsetRef rows = VarToRecordsetRef(command.ExecuteToRecordset());
                EXPECT_TRUE(rows && rows->State() == adStateOpen) << run.reader;
                break;
            }
            case testing::ReaderRun::Way::Count:
                // The tables are empty, so the wrapped count must be 0; the alias gives the
                // derived table the name that SQL requires.
                EXPECT_EQ(query("Select Count(*) From (" + run.text + ") ConsultaparaContar", run.parameters)->Value(0),
                          Variant(0))
                    << run.reader;
                break;
            case testing::ReaderRun::Way::Change:
                // A Change run returns no rows, so it passes as long as no exception is thrown.
                connection.Execute(run.text, run.parameters);
                break;
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << run.reader << ": " << error.what() << "\n" << run.text;
        }
    }
}

TEST_P(DictionarySchemaOn, TextComparesIgnoringCase)
{
    // The name is stored in upper case with accents. The literal, bound and LIKE lookups must find
    // it, but the unaccented spelling must not, so only letter case is ignored and accents still
    // count.
    addDomain(1, "JOSÉ ÑANDÚ");
    EXPECT_EQ(query("SELECT IdDominioCuenta FROM DominioCuenta WHERE NombreDominioCuenta = 'josé ñandú'")->RecordCount(), 1);
    EXPECT_EQ(query("SELECT IdDominioCuenta FROM DominioCuenta WHERE NombreDominioCuenta = ?", {"José Ñandú"})->RecordCount(), 1);
    EXPECT_EQ(query("SELECT IdDominioCuenta FROM DominioCuenta WHERE NombreDominioCuenta LIKE '%é ñ%'")->RecordCount(), 1);
    EXPECT_EQ(query("SELECT IdDominioCuenta FROM DominioCuenta WHERE NombreDominioCuenta = 'jose nandu'")->RecordCount(), 0);
    // A unique name is unique ignoring case.
    EXPECT_THROW(addDomain(2, "josé ñandú"), Exception);
}

TEST_P(DictionarySchemaOn, FlagsHoldOnlyUpperCaseSOrN)
{
    struct Case { const char* value; bool accepted; };
    int id = 1;
    // Each case gets a fresh id and name so that only the flag decides acceptance; lower case,
    // other letters, two letters and the empty string must all be refused.
    for (auto c : std::vector<Case>{{"S", true}, {"N", true}, {"s", false}, {"n", false}, {"X", false}, {"SN", false}, {"", false}}) {
        ++id;
        if (c.accepted)
            EXPECT_NO_THROW(addDomain(id, "D" + std::to_string(id), c.value)) << '"' << c.value << '"';
        else
            EXPECT_THROW(addDomain(id, "D" + std::to_string(id), c.value), Exception) << '"' << c.value << '"';
    }
    // A flag left out is "N".
    connection.Execute("INSERT INTO Server (IdServer, NombreServer, DBMS) VALUES (1, 'SRV', 'S')");
    RecordsetRef rs = query("SELECT ComponentesMTS FROM Server");
    EXPECT_EQ(rs->Value(0), Variant("N"));
}

TEST_P(DictionarySchemaOn, TextLengthCountsCharacters)
{
    // 25 ASCII letters plus 25 'é' make 50 characters but 75 UTF-8 bytes and must fit, while 51
    // letters must not, so the limit is 50 characters rather than bytes.
    EXPECT_NO_THROW(addDomain(1, std::string(25, 'a') + [] { std::string s; for (int i = 0; i < 25; ++i) s += "é"; return s; }()));
    EXPECT_THROW(addDomain(2, std::string(51, 'b')), Exception);
}

// Rows may come in any order inside a transaction; what is still missing at the commit fails it.
TEST_P(DictionarySchemaOn, ForeignKeysHoldAtCommit)
{
    // The user row names domain 7 before that domain exists; the commit succeeds because the
    // domain is added inside the same transaction.
    connection.BeginTrans();
    connection.Execute("INSERT INTO Usuario (IdUsuario, NombreUsuario, IdDominioCuenta) VALUES (1, 'ana', 7)");
    addDomain(7, "CENTRAL");
    EXPECT_NO_THROW(connection.CommitTrans());

    connection.BeginTrans();
    // Domain 99 is never added, so nothing fails until the commit.
    connection.Execute("INSERT INTO Usuario (IdUsuario, NombreUsuario, IdDominioCuenta) VALUES (2, 'luis', 99)");
    EXPECT_THROW(connection.CommitTrans(), Exception);
    // Closing ends whatever the failed commit left open; the next connection sees only committed rows.
    connection.Close();
    connection.Open();
    // Only user 1 remains; the row from the failed transaction is gone.
    EXPECT_EQ(query("SELECT IdUsuario FROM Usuario")->RecordCount(), 1);
}

// Creation is all or nothing: a database that already holds one of the tables gets none of them.
TEST_P(DictionarySchemaOn, CreatingOverAnExistingTableCreatesNothing)
{
    // Dropping one table leaves the others in place, so the second creation meets existing tables
    // and must throw.
    connection.Execute("DROP TABLE ProcesoAsociado");
    EXPECT_THROW(CreateDictionarySchema(connection), Exception);
    // ProcesoAsociado is still missing, so the failed creation left behind even the table it could
    // have made.
    EXPECT_THROW(query("SELECT IDProcesoAsociado FROM ProcesoAsociado"), Exception);
}

INSTANTIATE_TEST_SUITE_P(Databases, DictionarySchemaOn, ::testing::Values(DatabaseType::SQLITE, DatabaseType::PGSQL),
                         [](const auto& info) { return std::string(databaseTypeName(info.param)); });

} // namespace
} // namespace kv::schema
