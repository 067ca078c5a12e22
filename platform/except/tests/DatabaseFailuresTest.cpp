// Real database failures, on SQLite and on PostgreSQL, become the platform's results: the data
// layer words them as SQL Server's provider does, and the titles come from a dictionary.

#include "platform/except/HandleServerException.h"
#include "platform/except/tests/DriverTestSupport.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/ProviderError.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <chrono>
#include <future>
#include <stdexcept>

namespace kv::excepttest {
namespace {

// Titles from a real dictionary file, read as the system reads them.
class SqliteDictionary final : public DictionaryLabelSource {
public:
    // Keeps the dictionary in its own SQLite file. COLLATE NOCASE makes name lookups ignore case,
    // and Campo is left empty.
    explicit SqliteDictionary(const std::filesystem::path& file) : connection_(DatabaseType::SQLITE, "Data Source=" + file.string())
    {
        connection_.Open();
        connection_.Execute("CREATE TABLE Dataset (Dataset VARCHAR(60) COLLATE NOCASE, Titulo VARCHAR(100))");
        connection_.Execute("CREATE TABLE Campo (Campo VARCHAR(60) COLLATE NOCASE, Titulo VARCHAR(100))");
        connection_.Execute("INSERT INTO Dataset VALUES ('Paises', 'Países'), ('Clientes', 'Clientes')");
    }
    // Ignores the installation argument and reads every title from this connection.
    std::string Label(const std::string&, DictionaryLabelKind kind, std::string_view name) override
    {
        return ReadDictionaryLabel(connection_, kind, name);
    }

private:
    Connection connection_;
};

// One failing statement with the code and message its result must have.
struct Expected {
    const char* sql;
    std::int32_t code;
    const char* message;
};

// The first statement repeats Id 1 from createSchema, giving code 158. The second points at
// country 'XX', which Paises lacks, giving 156; its message names the dataset by the dictionary
// title "Países".
const std::vector<Expected> kViolations{
    {"INSERT INTO Clientes (Id, Nombre, Pais) VALUES (1, 'Otra', 'AR')", 158,
     "Ya existe un registro con la misma clave primaria."},
    {"INSERT INTO Clientes (Id, Nombre, Pais) VALUES (2, 'Beto', 'XX')", 156,
     "No es posible agregar el registro: falta el dato relacionado en Países."},
};

class DatabaseFailures : public DriverTest {
protected:
    // Members initialise in declaration order, so the folder exists before the dictionary file is
    // made in it, and the scope below then installs that dictionary.
    DatabaseFailures() : dictionary(folder / "diccionario.sqlite") {}

    // One country and one customer, the rows that both statements in kViolations collide with.
    static void createSchema(Connection& c)
    {
        c.Execute("CREATE TABLE Paises (Codigo VARCHAR(3) PRIMARY KEY)");
        c.Execute("CREATE TABLE Clientes (Id INTEGER PRIMARY KEY, Nombre VARCHAR(40), Pais VARCHAR(3) REFERENCES Paises (Codigo))");
        c.Execute("INSERT INTO Paises VALUES ('AR')");
        c.Execute("INSERT INTO Clientes VALUES (1, 'Ana', 'AR')");
    }

    // Runs the statement as a server method would: the failure goes through the central routine.
    Variant serverMethod(Connection& c, const std::string& sql)
    {
        // Stays empty when the statement succeeds; only the catch fills it.
        Variant vresult;
        try {
            Command(c, sql).Execute();
        } catch (...) {
            // UseProcessLog is false and all three record flags are set, so the failure is
            // registered and written to the component's log, Clientes.log.
            HandleServerException(kKey, "ana", "ACME", "PC1", "Clientes", "Grabar", std::current_exception(), false,
                                  true, true, true, vresult);
        }
        return vresult;
    }

    void expectResults(Connection& c)
    {
        for (const auto& v : kViolations) {
            // Cleared per statement so exactly one registration per failure is checked.
            registrar.calls.clear();
            auto r = resultOf(serverMethod(c, v.sql));
            ASSERT_TRUE(r) << v.sql;
            EXPECT_EQ(r->ErrorCode, v.code) << v.sql;
            EXPECT_EQ(r->Message, v.message) << v.sql;
            EXPECT_EQ(r->ErrorType, 16);
            ASSERT_EQ(registrar.calls.size(), 1u);
            EXPECT_EQ(registrar.calls[0].ErrorCode, v.code);
            EXPECT_EQ(registrar.calls[0].NativeMessage, r->NativeMessage);
            // Both databases' failures arrive as EOleException. The log line carries the
            // installation key and ends with the class and the native text.
            EXPECT_NE(lastLogLine("Clientes.log").find("| #FALLA | LLave: PRUEB1/001"), std::string::npos);
            EXPECT_TRUE(lastLogLine("Clientes.log").ends_with("(Excepción: EOleException - " + r->NativeMessage + ")"))
                << lastLogLine("Clientes.log");
        }
    }

    testing::TempFolder folder;
    SqliteDictionary dictionary;
    ScopedDictionaryLabelSource dictionaryScope{dictionary};
};

TEST_F(DatabaseFailures, SqliteViolationsBecomeTheirResults)
{
    Connection c(DatabaseType::SQLITE, "Data Source=" + (folder / "empresa.sqlite").string());
    c.Open();
    createSchema(c);
    expectResults(c);
}

TEST_F(DatabaseFailures, PostgresViolationsAndDeadlocksBecomeTheirResults)
{
    auto* cluster = testing::PgTestCluster::shared();
    // Without a PostgreSQL cluster the test is skipped rather than failed.
    if (!cluster)
        GTEST_SKIP() << testing::PgTestCluster::skipReason();
    const std::string database = cluster->createDatabase();
    Connection c(DatabaseType::PGSQL, cluster->connectionString(database));
    c.Open();
    createSchema(c);
    expectResults(c);

    // Two transactions waiting for each other: the victim's failure is code 147.
    std::promise<void> firstLocked, secondLocked;
    // Each side waits on the other's step, never on a clock; a side that fails tells the other, and
    // the other gives up waiting after a bound, so a failure cannot hang the test.
    auto other = std::async(std::launch::async, [&] {
        Connection o(DatabaseType::PGSQL, cluster->connectionString(database));
        try {
            o.Open();
            o.BeginTrans();
            o.Execute("UPDATE Paises SET Codigo = Codigo WHERE Codigo = 'AR'");
        } catch (...) {
            // Passes the failure to this thread, whose get() below rethrows it instead of waiting
            // forever.
            firstLocked.set_exception(std::current_exception());
            throw;
        }
        firstLocked.set_value();
        // The 60-second bound turns a never-set step into a failure rather than a hang.
        if (secondLocked.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            throw std::runtime_error("the first transaction never took its lock");
        Variant v;
        try {
            o.Execute("UPDATE Clientes SET Nombre = 'x' WHERE Id = 1");
        } catch (...) {
            // No recording and no process log, so the call only builds the result for the
            // comparison below.
            HandleServerException(kKey, "ana", "ACME", "PC2", "", "Grabar", std::current_exception(), false, false,
                                  false, false, v);
        }
        // Rolls back whether or not this side was the victim, releasing its locks.
        o.RollbackTrans();
        return v;
    });
    c.BeginTrans();
    // Locks Clientes row 1 before waiting, so each side now holds the row the other will ask for.
    c.Execute("UPDATE Clientes SET Nombre = 'y' WHERE Id = 1");
    firstLocked.get_future().get();
    secondLocked.set_value();
    Variant mine;
    try {
        // This update waits on the other side's Paises lock while that side waits on this Clientes
        // lock, so PostgreSQL aborts one of them.
        c.Execute("UPDATE Paises SET Codigo = Codigo WHERE Codigo = 'AR'");
    } catch (...) {
        HandleServerException(kKey, "ana", "ACME", "PC1", "", "Grabar", std::current_exception(), false, false, false,
                              false, mine);
    }
    // Releasing this side's locks lets the other side finish if it survived.
    c.RollbackTrans();
    const Variant theirs = other.get();
    // The survivor's Variant stays empty because its statement never raised.
    ASSERT_NE(mine.isEmpty(), theirs.isEmpty()) << "exactly one victim";
    auto r = resultOf(mine.isEmpty() ? theirs : mine);
    EXPECT_EQ(r->ErrorCode, 147);
    // The deadlock is worded as SQL Server words it even on PostgreSQL.
    EXPECT_NE(r->NativeMessage.find("chosen as the deadlock victim"), std::string::npos);
}

} // namespace
} // namespace kv::excepttest
