/*
 * Tests the server database connection against a fake session-manager record that answers fixed
 * strings and counts the calls. Spy logs each statement before the dialect pass adapts it. The
 * tests cover where the connection string comes from and the session settings on each connect.
 * They also check the catalogue errors with the component's name and, on PostgreSQL, that the
 * settings take effect and a password never shows in an error.
 */
#include "platform/ado/TDBConnectionBR.h"

#include "platform/except/ETalvo.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "platform/sql/InstallDialect.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

namespace kv::ado {
namespace {

// The session-manager record's side: answers a fixed string and counts the questions.
struct FakeSession : ConnectionStringSource {
    // The strings answered for plain and shaped requests.
    std::string plain, shaped;
    int asked = 0;
    bool lastShaped = false;
    void GetCurrentConnectionString(bool wantShaped, std::string& text, Variant& vresult) override
    {
        ++asked;
        lastShaped = wantShaped;
        text = wantShaped ? shaped : plain;
        vresult.clear();
    }
};

// Records the statements that reach the database.
void Spy(TDBConnectionBR& c, std::vector<std::string>& seen)
{
    // The statement is logged as written, before the dialect pass adapts it.
    c.Connection().setStatementRewriter([&seen](std::string_view sql, DatabaseType type) {
        seen.emplace_back(sql);
        std::string adapted = kv::sql::AdaptStatement(sql, kv::sql::DialectOf(type));
        // A statement the dialect pass adapts to nothing is replaced by a select with no rows, so
        // it still executes.
        return adapted.empty() ? std::string("SELECT NULL WHERE 1 = 0") : adapted;
    });
}

TEST(DBConnection, TakesTheSessionStringAndSetsTheSessionUpOnEveryConnect)
{
    kv::testing::TempFolder folder;
    FakeSession session;
    session.plain = "Data Source=" + (folder / "plain.db").string();
    session.shaped = "Data Source=" + (folder / "shaped.db").string();
    TDBConnectionBR c("AdoConnDiccio");
    std::vector<std::string> seen;
    Spy(c, seen);
    c.setBatchApplier(&session);
    // IsShape makes the connection ask for the shaped string.
    c.setIsShape(true);
    c.SetConnected(true);
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(session.asked, 1);
    EXPECT_TRUE(session.lastShaped);
    // The shaped file exists only because the shaped string was used to open.
    EXPECT_TRUE(std::filesystem::exists(folder / "shaped.db"));
    EXPECT_EQ(seen, (std::vector<std::string>{"Set DateFormat dmy", "Set LOCK_TIMEOUT 30000"}));

    // Because the connection is open, the record is not asked; the settings run again but are not
    // checked here.
    c.SetConnected(true);   // already connected: the record is not asked again
    EXPECT_EQ(session.asked, 1);
    c.SetConnected(false);
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(session.asked, 1);

    // With the string set by the owner, both settings still run.
    seen.clear();
    c.setDefaultStrConnection(false);
    c.setBatchApplier(nullptr);
    c.Connection().setConnectionString(session.plain);
    // Connecting with the owner's string neither asks the record nor needs one.
    c.SetConnected(true);
    EXPECT_EQ(seen.size(), 2u);
}

// The checks raise the catalogue's error: the installation's catalogue is found through the
// system-information service ("no installation given" resolves to its first server installation).
TEST(DBConnection, ChecksRaiseTheirCodesWithTheComponentName)
{
    testing::TempFolder machine;
    const std::filesystem::path systemDir = machine.path() / "sistema";
    std::filesystem::create_directories(systemDir);
    // The catalogue supplies the message texts checked below.
    std::filesystem::copy_file(KV_DEMO_CATALOGUE, systemDir / "talvo_msg.atg");
    sysinfo::testing::FakeSysInfoSource sysinfo;
    sysinfo.set("servers 0", "PRUEB1/001\r\n");
    sysinfo.set("server PRUEB1/001 0", "HlNumber=<S>PRUEB1/001\r\nServerSystemDir=<S>" + systemDir.string() +
                                           "/\r\nTipoSistema=<S>2\r\n");
    sysinfo::ScopedSysInfoSource scope(sysinfo);

    // No BatchApplier is set, so the first connect fails the 1135 check.
    TDBConnectionBR c("AdoConnDiccio");
    try {
        c.SetConnected(true);
        FAIL();
    } catch (const ETalvo& e) {
        EXPECT_EQ(e.Result()->ErrorCode, 1135);
        EXPECT_EQ(e.Result()->Component, "BatchApplier");
        EXPECT_EQ(e.Result()->Method, "Apply");
        EXPECT_EQ(e.Message(), "El componente AdoConnDiccio no tiene un aplicador de cambios asignado.");
    }
    FakeSession session;
    // Spaces and a tab trim to nothing, so the 1136 check fails.
    session.plain = "  \t ";
    c.setBatchApplier(&session);
    try {
        c.SetConnected(true);
        FAIL();
    } catch (const ETalvo& e) {
        EXPECT_EQ(e.Result()->ErrorCode, 1136);
        EXPECT_EQ(e.Result()->Component, "Connection");
        EXPECT_EQ(e.Result()->Method, "CheckConnectionString");
        EXPECT_EQ(e.Message(), "El componente AdoConnDiccio no tiene una cadena de conexión.");
    }
    // Both checks throw before Open, so the connection never opened.
    EXPECT_FALSE(c.Connected());
    c.SetConnected(false);   // disconnecting checks nothing
}

// On PostgreSQL the settings take effect; a failed connect never shows the password.
TEST(DBConnection, PostgresSessionSettingsAndNoPasswordInErrors)
{
    auto* cluster = kv::testing::PgTestCluster::shared();
    if (!cluster) GTEST_SKIP() << kv::testing::PgTestCluster::skipReason();
    FakeSession session;
    session.plain = cluster->connectionString(cluster->createDatabase());
    TDBConnectionBR c("Conn", DatabaseType::PGSQL);
    c.setBatchApplier(&session);
    c.SetConnected(true);
    Command show(c.Connection(), "SHOW lock_timeout");
    // LOCK_TIMEOUT 30000 is in milliseconds, which PostgreSQL reports as 30s once adapted.
    EXPECT_EQ(show.Execute()->Value(0).toString(), "30s");
    show.setCommandText("SHOW DateStyle");
    EXPECT_EQ(show.Execute()->Value(0).toString(), "ISO, DMY");
    // Closed again, so the next connect asks the record for its new string.
    c.SetConnected(false);

    // An unreachable server whose string holds a password; the error must not contain that
    // password.
    session.plain = "Data Source=/nonexistent-socket-dir;Port=1;Initial Catalog=x;User ID=u;Password=Secreto4711";
    try {
        c.SetConnected(true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().find("Secreto4711"), std::string::npos) << e.Message();
    }
}

} // namespace
} // namespace kv::ado
