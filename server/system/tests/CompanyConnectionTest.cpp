// The connection strings of a company's database, by its database type: the system's own
// PostgreSQL and SQLite types are entered as the dictionary itself is, so demo companies open.

#include "server/system/DictionaryAccounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::system {
namespace {

struct Case {
    const char* type;
    const char* server;
    const char* database;
    const char* user;
    const char* password;
    const char* plain;    // "antes": the caller's text stays
    const char* shaped;
};

TEST(CompanyConnection, StringsByDatabaseType)
{
    const std::vector<Case> cases{
        {"PGSQL", "pg.example, 5433", "db_sur", "kovex", "p;w", "Provider=PGSQL;Data Source=pg.example;Port=5433;"
         "Initial Catalog=db_sur;User ID=kovex;Password=\"p;w\";", "Provider=MSDataShape.1;Data Provider=PGSQL;"
         "Data Source=pg.example;Port=5433;Initial Catalog=db_sur;User ID=kovex;Password=\"p;w\";"},
        // A socket folder as the host, no user or password: the keys without a value are left out.
        {"PGSQL", "/run/pg", "db_sur", "", "", "Provider=PGSQL;Data Source=/run/pg;Initial Catalog=db_sur;",
         "Provider=MSDataShape.1;Data Provider=PGSQL;Data Source=/run/pg;Initial Catalog=db_sur;"},
        {"PGSQL", "", "db_sur", "", "", "Provider=PGSQL;Data Source=localhost;Initial Catalog=db_sur;",
         "Provider=MSDataShape.1;Data Provider=PGSQL;Data Source=localhost;Initial Catalog=db_sur;"},
        {"SQLITE", "SRV01", "/var/lib/kovex/Empresa 1.sqlite", "sa", "secreto",
         "Provider=SQLITE;Data Source=/var/lib/kovex/Empresa 1.sqlite;",
         "Provider=MSDataShape.1;Data Provider=SQLITE;Data Source=/var/lib/kovex/Empresa 1.sqlite;"},
        {"SQLITE", "SRV01", "", "", "", "antes", "antes"},
        {"pgsql", "SRV01", "db", "", "", "antes", "antes"},
        {"ORACLE", "SRV01", "db", "", "", "antes", "antes"},
    };
    for (const Case& c : cases) {
        TTD_Server server;
        server.NombreServer = c.server;
        TTD_Company company;
        company.TipoBD = c.type;
        company.NombreBD = c.database;
        company.UsuarioBD = c.user;
        company.SetClaveBD(c.password);
        company.TD_Server = &server;
        std::string plain = "antes", shaped = "antes";
        company.GetStrConnections(plain, shaped);
        EXPECT_EQ(plain, c.plain) << c.type << " " << c.server << " " << c.database;
        EXPECT_EQ(shaped, c.shaped) << c.type << " " << c.server << " " << c.database;
    }
}

} // namespace
} // namespace kv::system
