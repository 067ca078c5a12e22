#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "server/dbstatus/DBStatusTexts.h"
#include "server/dbstatus/DatabaseStatusWriter.h"
#include "server/dbstatus/TKvVelmorDBStatus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace kv::dbstatus {
namespace {

struct Outcome {
    std::string className;   // empty: the database is sound
    std::string message;
};

// The check on a real company database: SQLite from a file, PostgreSQL from a throw-away cluster.
// The maintenance tool's work is done with the status writer.
class StatusCheck : public ::testing::TestWithParam<DatabaseType> {
protected:
    void SetUp() override
    {
        if (GetParam() == DatabaseType::PGSQL) {
            cluster_ = kv::testing::PgTestCluster::shared();
            if (!cluster_) GTEST_SKIP() << kv::testing::PgTestCluster::skipReason();
            // The last "Provider" wins: the company string names the database type as the dictionary does.
            connectionString_ = cluster_->connectionString(cluster_->createDatabase()) + "Provider=PGSQL;";
        } else {
            connectionString_ = "Provider=SQLITE;Data Source=" + (folder_ / "empresa.db").string() + ";";
        }
        writer_ = std::make_unique<Connection>(GetParam(), connectionString_);
        writer_->Open();
    }

    static Outcome CheckOf(const std::string& connectionString)
    {
        try {
            TKvVelmorDBStatus::CheckDatabase(connectionString);
        } catch (const Exception& e) {
            return {e.ClassName(), e.Message()};
        }
        return {};
    }
    Outcome Check() const { return CheckOf(connectionString_); }

    kv::testing::TempFolder folder_;
    kv::testing::PgTestCluster* cluster_ = nullptr;
    std::string connectionString_;
    std::unique_ptr<Connection> writer_;
};

TEST_P(StatusCheck, EachLetterGetsItsVerdict)
{
    struct Case { char letter; const char* className; std::string_view message; };
    for (const Case& c : std::vector<Case>{
             {'Z', "", ""},
             {'P', "EKvVelmorDBNotChecked", kMsgNotChecked},
             {'K', "EKvVelmorDBCheckFailed", kMsgCheckFailed},
             {'I', "EKvVelmorDBFailOnInstall", kMsgFailOnInstall},
             {'z', "EKvVelmorDBDataCheckError", kMsgDataCheckError},
             {'X', "EKvVelmorDBDataCheckError", kMsgDataCheckError},
             {'\xDA', "EKvVelmorDBDataCheckError", kMsgDataCheckError},
         }) {
        WriteDatabaseStatus(*writer_, c.letter);
        const Outcome outcome = Check();
        EXPECT_EQ(outcome.className, c.className) << "letter " << c.letter;
        EXPECT_EQ(outcome.message, c.message) << "letter " << c.letter;
    }
}

TEST(StatusCheckTexts, VerdictMessagesAreTheSystemsOwn)
{
    EXPECT_EQ(kMsgNoFunctionChecker, "La base de datos no posee la información de estado. Ejecute Kovex Velmor para "
                                     "solucionar este problema.");
    EXPECT_EQ(kMsgNotChecked, "La base de datos no fue verificada. Ejecute Kovex Velmor para solucionar este problema.");
    EXPECT_EQ(kMsgCheckFailed, "La base de datos posee errores en su estructura.");
    EXPECT_EQ(kMsgFailOnInstall, "El instalador detectó que la base de datos posee errores en su estructura.");
    EXPECT_EQ(kMsgDataCheckError, "La información de estado de la base de datos no posee un valor reconocido. Ejecute "
                                  "Kovex Velmor para solucionar este problema.");
    EXPECT_EQ(kMsgLoginFailed, "No se pudo conectar a la base de datos (%s)");
}

TEST_P(StatusCheck, WithoutTheProviderFunctionTheDatabaseHasNoStatus)
{
    EXPECT_EQ(Check().className, "EKvVelmorDBNoFunctionChecker");   // an empty database

    WriteDatabaseStatus(*writer_, 'Z');
    DropStatusFunction(*writer_, kFnDataProvider);
    const Outcome outcome = Check();
    EXPECT_EQ(outcome.className, "EKvVelmorDBNoFunctionChecker");
    EXPECT_EQ(outcome.message, kMsgNoFunctionChecker);
}

// The other five functions are called for the maintenance tool's sake only: missing ones change
// nothing, and a status written again replaces the old one.
TEST_P(StatusCheck, OnlyTheProviderFunctionDecides)
{
    WriteDatabaseStatus(*writer_, 'K');
    WriteDatabaseStatus(*writer_, 'Z');
    for (std::string_view function : kStatusFunctions)
        if (function != kFnDataProvider) DropStatusFunction(*writer_, function);
    EXPECT_EQ(Check().className, "");

    // The data-shaping form of the company's string is checked the same way.
    const std::string provider = GetParam() == DatabaseType::PGSQL ? "PGSQL" : "SQLITE";
    EXPECT_EQ(CheckOf(connectionString_ + "Provider=MSDataShape.1;Data Provider=" + provider + ";").className, "");
}

TEST_P(StatusCheck, AStatusSliceThatIsNoNumberIsAConversionError)
{
    WriteDatabaseStatus(*writer_, 'Z');
    WriteStatusFunction(*writer_, kFnDataProvider, "KVSTATUS0001" "00?7" "0021Z");
    const Outcome outcome = Check();
    EXPECT_EQ(outcome.className, "EConvertError");
    EXPECT_EQ(outcome.message, "'00?7' is not a valid integer value");
}

// The provider's own reason is named; a password in the string never is. A missing SQLite file is
// not made (an empty database would lack the status function and read as never examined), whether
// its folder is there or not.
TEST_P(StatusCheck, ADatabaseThatCannotBeReachedFailsTheLogIn)
{
    std::vector<std::string> unreachable;
    std::string named;
    std::vector<std::filesystem::path> missing;
    if (GetParam() == DatabaseType::PGSQL) {
        unreachable = {connectionString_ + "Initial Catalog=nohay;User ID=nadie;Password=Secreto-42;"};
        named = "nadie";
    } else {
        missing = {folder_ / "nohay" / "empresa.db", folder_ / "otra.db"};
        for (const auto& file : missing)
            unreachable.push_back("Provider=SQLITE;Data Source=" + file.string() + ";Password=Secreto-42;");
        // A mode given in the company's string does not let the check make the file.
        unreachable.push_back("Provider=SQLITE;Data Source=" + missing[1].string() + ";Mode=ReadWrite;");
        named = "open";
    }
    for (const std::string& connection : unreachable) {
        const Outcome outcome = CheckOf(connection);
        EXPECT_EQ(outcome.className, "EKvVelmorLoginFailed");
        const std::string prefix = "No se pudo conectar a la base de datos (";
        ASSERT_GT(outcome.message.size(), prefix.size() + 1) << outcome.message;
        EXPECT_EQ(outcome.message.substr(0, prefix.size()), prefix);
        EXPECT_EQ(outcome.message.back(), ')');
        EXPECT_NE(outcome.message.find(named), std::string::npos) << outcome.message;
        EXPECT_EQ(outcome.message.find("Secreto-42"), std::string::npos) << outcome.message;
    }
    for (const auto& file : missing) EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

// A provider message that quotes what it was given (here the role, named like the password) has the
// password masked.
TEST(StatusCheckLogIn, TheErrorNeverShowsThePassword)
{
    auto* cluster = kv::testing::PgTestCluster::shared();
    if (!cluster) GTEST_SKIP() << kv::testing::PgTestCluster::skipReason();
    try {
        TKvVelmorDBStatus::CheckDatabase(cluster->connectionString("postgres") +
                                         "Provider=PGSQL;User ID=Secreto-42;Password=Secreto-42;");
        ADD_FAILURE() << "an unknown role signed on";
    } catch (const EKvVelmorLoginFailed& e) {
        EXPECT_NE(e.Message().find("role \""), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().find("Secreto-42"), std::string::npos) << e.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StatusCheck, ::testing::Values(DatabaseType::SQLITE, DatabaseType::PGSQL),
                         [](const auto& info) { return std::string(databaseTypeName(info.param)); });

} // namespace
} // namespace kv::dbstatus
