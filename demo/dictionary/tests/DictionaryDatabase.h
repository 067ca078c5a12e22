#pragma once
// An empty database of each kind for the dictionary tests: an SQLite file in a temporary folder or
// a fresh database of the throw-away PostgreSQL cluster (skipped when the server is missing).

#include "platform/crypto/EncryptText.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::demo::testing {

inline std::filesystem::path demoKeys() { return KV_DEMO_KEYS; }

class DictionaryDatabase : public ::testing::TestWithParam<DatabaseType> {
protected:
    void SetUp() override
    {
        if (GetParam() == DatabaseType::PGSQL) {
            auto* cluster = kv::testing::PgTestCluster::shared();
            if (!cluster)
                GTEST_SKIP() << kv::testing::PgTestCluster::skipReason();
            connection.setType(DatabaseType::PGSQL);
            connection.Open(cluster->connectionString(cluster->createDatabase()));
        } else {
            connection.Open("Data Source=" + (folder / "dictionary.sqlite").string());
        }
    }

    RecordsetRef query(const std::string& sql)
    {
        Command command(connection, sql);
        return command.Execute();
    }

    int count(const std::string& sql)
    {
        RecordsetRef rs = query("SELECT COUNT(*) FROM (" + sql + ") Contados");
        return rs->Value(0).toInt32();
    }

    kv::testing::TempFolder folder;
    Connection connection{DatabaseType::SQLITE};
};

inline std::string paramName(const ::testing::TestParamInfo<DatabaseType>& info)
{
    return std::string(databaseTypeName(info.param));
}

} // namespace kv::demo::testing
