#pragma once
// One installation for the readers' tests, on SQLite or on a throw-away PostgreSQL cluster: a
// database with the dictionary schema and rows (tests/data/fixture.sql, or the demo dictionary), the
// installation's server record answered by a fake system-information source, the dictionary key
// that enciphers passwords, the demo message catalogue in the installation's system folder, and a
// registration server that records what the exception driver registers.

#include "platform/except/ExceptionRegistrar.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "platform/sysinfo/tests/SysInfoTestSupport.h"
#include "runtime/data/connection/Connection.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv::dictionary::testing {

// What the driver registered: component, method and code of each failure.
struct Registration {
    std::string component;
    std::string method;
    std::int32_t code;
};

class RecordingRegistrar final : public IExceptionRegistrar {
public:
    explicit RecordingRegistrar(std::vector<Registration>& log) : log_(log) {}
    std::int32_t RegisterException(const std::string&, const std::string&, const std::string&, const std::string&,
                                   const std::string&, std::int32_t, const std::string& Component,
                                   const std::string& Method, const std::string&, const std::string&,
                                   std::int32_t ErrorCode, Variant&) override
    {
        static std::mutex mutex;   // readers that run at once may fail at once
        std::lock_guard lock(mutex);
        log_.push_back({Component, Method, ErrorCode});
        return 0;
    }

private:
    std::vector<Registration>& log_;
};

// The rows of a recordset as text, one line a row, "|" after each value, "null" for Null, chapters
// as "{rows}"; `sorted` sorts the lines (for statements that fix no order).
std::string RowsText(Recordset& rows, bool sorted = false);
std::string RowsText(const Variant& recordset, bool sorted = false);
// The values of one column, each followed by ",", in the recordset's order.
std::string ColumnText(const Variant& recordset, const char* column);
// The field names, joined by ",".
std::string FieldNames(const Variant& recordset);

// The result inside a VResult, or nullptr for success.
std::shared_ptr<TVarResult> Failure(const Variant& vresult);

class DictionaryTest : public sysinfo::testing::SysInfoFixture, public ::testing::WithParamInterface<DatabaseType> {
protected:
    DictionaryTest();
    ~DictionaryTest() override;

    void SetUp() override;

    // A fresh module for the installation.
    std::unique_ptr<TTalvo_DictionaryMtsR> Module() { return std::make_unique<TTalvo_DictionaryMtsR>(key_); }
    // The text enciphered with the installation's dictionary key (as passwords are stored and sent).
    std::string Enciphered(const std::string& text) const;
    // A connection of its own to the installation's dictionary database.
    Connection& Database() { return *database_; }
    // The server record's version (decides the business-object columns).
    void SetServerVersion(const std::string& version);
    // The server record's enciphered dictionary password (none by default).
    void SetConnectionStream(const std::string& cipher);

    // Creates the dictionary on the empty database: by default the schema and tests/data/fixture.sql.
    virtual void Load(Connection& database);
    // The public half of the installation's dictionary key (PEM).
    static const std::filesystem::path& PublicKeyFile();

    std::string key_;
    sysinfo::testing::FakeSysInfoSource source_;
    std::vector<Registration> registrations_;

private:
    void WriteServerRecord();

    sysinfo::ScopedSysInfoSource sourceSeam_{source_};
    ScopedExceptionRegistrarClass registrar_;
    std::string version_ = "9.10.000";
    std::string connectionStream_;
    std::string dictionaryServer_;
    std::string dictionaryName_;
    std::string dictionaryUser_;
    std::unique_ptr<Connection> database_;
};

// Both database types; the PostgreSQL cases skip, saying why, when the server programs are missing.
#define KV_DICTIONARY_BACKENDS(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(DatabaseType::SQLITE, DatabaseType::PGSQL),    \
                             [](const ::testing::TestParamInfo<DatabaseType>& info) {                        \
                                 return info.param == DatabaseType::SQLITE ? "Sqlite" : "Postgres";          \
                             })

} // namespace kv::dictionary::testing
