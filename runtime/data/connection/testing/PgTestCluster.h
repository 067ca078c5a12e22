#pragma once
// A throw-away PostgreSQL cluster for tests: initdb in a temporary folder, a server listening only on
// a Unix socket in that folder (random port number, so clusters never meet), stopped and removed at
// the end. When the process runs as root the server programs run as an unprivileged user (initdb
// refuses root): KV_PGTEST_USER, or "nobody".
//
// The server programs are found through KV_PG_BINDIR, then PATH, then /usr/lib/postgresql/<newest>/bin.
// When they are missing, start() answers nothing and skipReason() says why; tests then skip.
//
// Starting a cluster costs more than most tests, so the test command starts one for the whole run
// (startForRun, stopForRun) and names the file describing it in KV_PGTEST_CLUSTER: a test process
// that finds it there joins that cluster, and drops the databases it made when it ends.
//
//     auto* pg = kv::testing::PgTestCluster::shared();
//     if (!pg) GTEST_SKIP() << kv::testing::PgTestCluster::skipReason();
//     std::string db = pg->createDatabase();   // a fresh, empty database
//     kv::Connection c(kv::DatabaseType::PGSQL, pg->connectionString(db));

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv::testing {

class PgTestCluster {
public:
    // The cluster of this test process, started on first use and stopped at exit; nullptr when the
    // server programs are missing. Other failures to start throw std::runtime_error with the log.
    static PgTestCluster* shared();
    static std::string skipReason();

    // Starts a cluster that outlives this process and describes it in `file`; false (with the reason
    // on `error`) when the server programs are missing, throws when they fail.
    static bool startForRun(const std::filesystem::path& file, std::string& error);
    // Stops the cluster that `file` describes and removes it and the file; nothing when there is none.
    static void stopForRun(const std::filesystem::path& file);

    ~PgTestCluster();   // pg_ctl stop, then the folder goes; a joined cluster only loses its databases
    PgTestCluster(const PgTestCluster&) = delete;
    PgTestCluster& operator=(const PgTestCluster&) = delete;

    const std::filesystem::path& socketFolder() const noexcept { return folder_; }
    int port() const noexcept { return port_; }
    const std::string& user() const noexcept { return user_; }   // the cluster's superuser
    // An ADO-style connection string for DatabaseType::PGSQL.
    std::string connectionString(const std::string& database) const;
    // A raw ODBC connection string for the psqlODBC Unicode driver.
    std::string odbcConnectionString(const std::string& database) const;
    // Creates a new empty database (UTF-8) and answers its name.
    std::string createDatabase();

private:
    PgTestCluster() = default;
    static std::unique_ptr<PgTestCluster> start();
    static std::unique_ptr<PgTestCluster> join(const std::filesystem::path& file);
    void stop();
    void dropDatabases();

    std::filesystem::path folder_;
    std::filesystem::path binDir_;
    std::string runAs_;   // empty: run as this process's user
    int port_ = 0;
    std::string user_ = "kvtest";
    std::vector<std::string> databases_;   // made by this process
    bool running_ = false;   // this process started the server and stops it
    bool joined_ = false;    // the run's cluster: its databases are dropped, the server is left up
};

} // namespace kv::testing
