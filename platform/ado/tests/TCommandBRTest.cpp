/*
 * Tests the ADO command on an SQLite file of 150 rows. The fixture's statement rewriter logs each
 * statement that reaches the database together with the command's text at that moment, then adapts
 * it for SQLite. This lets the tests check what ran, that the rewritten text is in place only
 * during execution, and that the written text returns afterwards. Further cases cover MaxRecords,
 * the join-order hint, and error paths.
 */
#include "platform/ado/TCommandBR.h"

#include "platform/shape/tests/RecordsetText.h"
#include "platform/sql/InstallDialect.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

namespace kv::ado {
namespace {

// A command on an SQLite file whose statement rewriter records what reaches the database and what
// the command's text read at that moment.
class CommandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_.setConnectionString("Data Source=" + (folder_ / "c.db").string());
        db_.Open();
        db_.Execute("CREATE TABLE T (Id INTEGER, N VARCHAR(10))");
        // Odd Ids get "x" and even Ids "y".
        for (int i = 1; i <= 150; ++i) db_.Execute("INSERT INTO T VALUES (?, ?)", std::vector<Variant>{i, i % 2 ? "x" : "y"});
        command_.setActiveConnection(&db_);
        // The rewriter is set after the table is filled, so the logs hold only the command's
        // statements.
        db_.setStatementRewriter([this](std::string_view sql, DatabaseType type) {
            executed_.emplace_back(sql);
            textDuring_.push_back(command_.CommandText());
            return kv::sql::AdaptStatement(sql, kv::sql::DialectOf(type));
        });
    }

    RecordsetRef Execute() { return VarToRecordsetRef(command_.ExecuteToRecordset()); }

    kv::testing::TempFolder folder_;
    Connection db_{DatabaseType::SQLITE};
    TCommandBR command_;
    std::vector<std::string> executed_;
    std::vector<std::string> textDuring_;
};

TEST_F(CommandFixture, RewrittenTextIsInPlaceOnlyWhileConnected)
{
    const std::string written = "select * from T where N = \"x\" and Id < 4";
    command_.setCommandText(written);
    RecordsetRef rs = Execute();
    ASSERT_EQ(executed_.size(), 1u);
    // Double quotes become single quotes and keywords become upper case.
    EXPECT_EQ(executed_[0], "SELECT * FROM T WHERE N = 'x' AND Id < 4");
    EXPECT_EQ(textDuring_[0], executed_[0]);
    EXPECT_EQ(command_.CommandText(), written);
    // Ids 1 and 3 are odd, so two rows match.
    EXPECT_EQ(rs->RecordCount(), 2);

    command_.setFixAdoShape(false);
    command_.setCommandText("select Id from T where N = 'x' and Id < 4");
    Execute();
    EXPECT_EQ(executed_.back(), "select Id from T where N = 'x' and Id < 4");
}

TEST_F(CommandFixture, MaxRecordsLimitsTheRowsAndTheRecordsetOutlivesTheConnection)
{
    command_.setCommandText("Select Id From T Order by Id");
    command_.setMaxRecords(100);
    RecordsetRef rs = Execute();
    // Closing before reading shows the recordset no longer depends on the connection.
    db_.Close();
    EXPECT_EQ(rs->RecordCount(), 100);
    rs->MoveLast();
    // With Order by Id, the hundredth row holds Id 100.
    EXPECT_EQ(rs->Value(0).toInt32(), 100);
}

// The hint goes in front of every brace token, never into a literal; on this database the dialect
// pass then drops it again.
TEST_F(CommandFixture, ForceOrderHintsEveryBracedSelect)
{
    EXPECT_EQ(WithForceOrderHint("SHAPE {SELECT a FROM t WHERE b = '}'} APPEND ({SELECT c FROM d} RELATE a TO c)"),
              "SHAPE {SELECT a FROM t WHERE b = '}' Option(Force ORDER) } APPEND ({SELECT c FROM d Option(Force ORDER) } "
              "RELATE a TO c)");
    EXPECT_EQ(WithForceOrderHint("select 1"), "select 1");
    command_.setForceOrder(true);
    command_.setCommandText("SHAPE {Select Id From T Where Id < 3} APPEND ({Select Id, N From T} RELATE Id TO Id) As rs");
    RecordsetRef rs = Execute();
    // The parents are Ids 1 and 2, each related to its one child row, 1 with "x" and 2 with "y".
    EXPECT_EQ(kv::testing::RecordsetText(*rs), "Id|rs\n1|{1|x;};2|{2|y;};");
    EXPECT_NE(executed_.front().find("Option(Force ORDER) "), std::string::npos);
}

// Every failure leaves the text as written; a text the rewriter gave up on is never run.
TEST_F(CommandFixture, FailuresRestoreTheTextAndReportClearly)
{
    struct Case {
        const char* text;
        const char* message;   // part of the error's message; nullptr: the database's own error
    };
    for (const Case& c : std::vector<Case>{
             {"SHAPE {SELECT Id FROM T} APPEND ({SELECT Id FROM T} RELATE", "could not be rewritten"},
             {"update T set N = 'z' where Id = 1", "CommandText does not return a result set"},
             {"select * from Missing", nullptr},
         }) {
        executed_.clear();
        command_.setCommandText(c.text);
        try {
            Execute();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const Exception& e) {
            if (c.message) {
                EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
            }
        }
        EXPECT_EQ(command_.CommandText(), c.text);
        EXPECT_FALSE(command_.Connected());
        // Only the rewrite failure proves that nothing reached the database.
        if (c.message && std::string(c.message) == "could not be rewritten") {
            EXPECT_TRUE(executed_.empty());
        }
    }
    // A command with no connection cannot execute at all.
    TCommandBR alone;
    alone.setCommandText("select 1");
    EXPECT_THROW(alone.ExecuteToRecordset(), EDatabaseError);
}

} // namespace
} // namespace kv::ado
