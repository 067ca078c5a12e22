/*
 * Starts, joins and tears down a throw-away PostgreSQL server for tests by running initdb, pg_ctl
 * and psql as child processes. start finds the server programs, makes a private temporary folder,
 * picks a random port and brings the server up on a socket in that folder. join instead reads the
 * four-line description that startForRun writes. Two flags steer the destructor: joined_ means it
 * only drops the databases createDatabase made; otherwise it stops the server when running_ is set
 * and deletes the folder. shared() holds one instance for the process.
 */
#include "runtime/data/connection/testing/PgTestCluster.h"

#include "runtime/data/connection/Connection.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace kv::testing {

namespace fs = std::filesystem;

namespace {

// Set only by start when the programs are missing, and read by skipReason and startForRun.
std::string g_skipReason;

bool hasServerPrograms(const fs::path& dir)
{
    std::error_code ec;
    // The shared error_code keeps fs::exists from throwing on a folder that cannot be read.
    return fs::exists(dir / "initdb", ec) && fs::exists(dir / "pg_ctl", ec) && fs::exists(dir / "postgres", ec);
}

fs::path findBinDir()
{
    if (const char* dir = std::getenv("KV_PG_BINDIR"); dir && *dir)
        return hasServerPrograms(dir) ? fs::path(dir) : fs::path();
    if (const char* path = std::getenv("PATH")) {
        std::stringstream parts(path);
        for (std::string dir; std::getline(parts, dir, ':');)
            if (!dir.empty() && hasServerPrograms(dir))
                return dir;
    }
    // Debian keeps the server programs per major version, outside PATH.
    fs::path best;
    int bestVersion = -1;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        // atoi reads the folder name as a number and gives 0 when it holds none. The
        // highest-numbered folder that has all three programs wins.
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && hasServerPrograms(entry.path() / "bin")) {
            bestVersion = version;
            best = entry.path() / "bin";
        }
    }
    return best;
}

fs::path findProgram(const char* name)
{
    for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"})
        if (fs::exists(fs::path(dir) / name))
            return fs::path(dir) / name;
    return name;
}

// Runs a program (never through a shell) with its output appended to `log`; answers the exit status.
int run(const std::vector<std::string>& args, const fs::path& log)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // argv must end with a null pointer. Its entries point into args, which outlives the spawn.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 opens the log for appending and descriptor 2 is duplicated from it, so both
    // outputs of successive commands collect in one file. Standard input reads /dev/null, so a
    // program that asks for input gets end of file at once.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    // waitpid is retried when a signal interrupts it. Any other wait failure, a failed spawn or a
    // death by signal all give -1.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

PgTestCluster* PgTestCluster::shared()
{
    static std::unique_ptr<PgTestCluster> cluster = [] {
        const char* run = std::getenv("KV_PGTEST_CLUSTER");
        std::error_code ec;
        // An existing description file named by the test command means a run cluster is already
        // up. Otherwise this process starts its own.
        return run && *run && fs::exists(run, ec) ? join(run) : start();
    }();
    return cluster.get();
}

// The description of the run's cluster: its folder, port, server programs and the account running them.
std::unique_ptr<PgTestCluster> PgTestCluster::join(const fs::path& file)
{
    std::ifstream in(file);
    std::unique_ptr<PgTestCluster> c(new PgTestCluster);
    std::string folder, port, binDir;
    if (!std::getline(in, folder) || !std::getline(in, port) || !std::getline(in, binDir) ||
        !std::getline(in, c->runAs_) || folder.empty())
        throw std::runtime_error("unreadable cluster description " + file.string());
    c->folder_ = folder;
    // std::stoi throws std::invalid_argument when the port line holds no number.
    c->port_ = std::stoi(port);
    c->binDir_ = binDir;
    c->joined_ = true;
    return c;
}

bool PgTestCluster::startForRun(const fs::path& file, std::string& error)
{
    stopForRun(file);   // one an interrupted run left behind
    std::unique_ptr<PgTestCluster> c = start();
    if (!c) {
        error = g_skipReason;
        return false;
    }
    // The file is written under a temporary name and then renamed, so a reader sees either no
    // description or a complete one.
    const fs::path written = file.string() + ".tmp";
    std::ofstream(written) << c->folder_.string() << '\n' << c->port_ << '\n' << c->binDir_.string() << '\n'
                           << c->runAs_ << '\n';
    fs::rename(written, file);
    // From here on it is the run's cluster: the server outlives this process, stopForRun ends it.
    c->running_ = false;
    c->joined_ = true;
    return true;
}

void PgTestCluster::stopForRun(const fs::path& file)
{
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    std::unique_ptr<PgTestCluster> c = join(file);
    // The flags are swapped so that resetting c stops the server and removes its folder, as if
    // this process had started it.
    c->joined_ = false;
    c->running_ = true;
    c.reset();
    fs::remove(file, ec);
}

std::string PgTestCluster::skipReason() { return g_skipReason; }

std::unique_ptr<PgTestCluster> PgTestCluster::start()
{
    std::unique_ptr<PgTestCluster> c(new PgTestCluster);
    c->binDir_ = findBinDir();
    if (c->binDir_.empty()) {
        g_skipReason = "PostgreSQL server programs (initdb, pg_ctl, postgres) not found; install postgresql or set KV_PG_BINDIR";
        return nullptr;
    }
    // mkdtemp replaces the XXXXXX in place and creates the folder, so pattern then holds its real
    // name.
    std::string pattern = (fs::temp_directory_path() / "kvpg-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the cluster folder");
    c->folder_ = pattern;

    std::vector<std::string> prefix;
    // As root, the folder is handed to the unprivileged account, and every server program is run
    // through runuser -u account --.
    if (geteuid() == 0) {
        const char* user = std::getenv("KV_PGTEST_USER");
        c->runAs_ = user && *user ? user : "nobody";
        const passwd* pw = getpwnam(c->runAs_.c_str());
        if (!pw || chown(c->folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("cannot hand the cluster folder to user " + c->runAs_);
        prefix = {findProgram("runuser").string(), "-u", c->runAs_, "--"};
    }
    std::mt19937 random(std::random_device{}());
    c->port_ = std::uniform_int_distribution<int>(20000, 60000)(random);

    const fs::path log = c->folder_ / "setup.log";
    const std::string data = (c->folder_ / "data").string();
    auto command = [&](std::vector<std::string> args) {
        args.insert(args.begin(), prefix.begin(), prefix.end());
        return args;
    };
    // Trust authentication lets the kvtest superuser connect without a password, and --no-sync
    // skips flushing the new cluster to disk.
    if (run(command({(c->binDir_ / "initdb").string(), "-D", data, "-U", c->user_, "--auth=trust", "-E", "UTF8",
                     "--locale=C.UTF-8", "--no-sync", "--no-instructions"}),
            log) != 0)
        throw std::runtime_error("initdb failed:\n" + readAll(log));
    // -k puts the socket in the cluster folder. Because listen_addresses is empty, the port only
    // names that socket. fsync and full_page_writes are turned off for speed, and max_connections
    // is raised for many concurrent test connections.
    const std::string options = "-k " + c->folder_.string() + " -p " + std::to_string(c->port_) +
                                " -c listen_addresses= -c fsync=off -c full_page_writes=off -c max_connections=300";
    // -w with -t 60 makes pg_ctl wait up to 60 seconds for the server to accept connections, so a
    // zero exit means it is ready.
    if (run(command({(c->binDir_ / "pg_ctl").string(), "-D", data, "-l", (c->folder_ / "server.log").string(), "-w",
                     "-t", "60", "-o", options, "start"}),
            log) != 0)
        throw std::runtime_error("pg_ctl start failed:\n" + readAll(log) + readAll(c->folder_ / "server.log"));
    c->running_ = true;
    return c;
}

PgTestCluster::~PgTestCluster()
{
    if (joined_) {
        dropDatabases();
        return;
    }
    if (running_)
        stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void PgTestCluster::stop()
{
    std::vector<std::string> args;
    if (!runAs_.empty())
        args = {findProgram("runuser").string(), "-u", runAs_, "--"};
    // Immediate mode skips the clean shutdown, since the folder is deleted right afterwards.
    args.insert(args.end(), {(binDir_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m", "immediate", "-w", "stop"});
    run(args, folder_ / "setup.log");
}

// Through psql rather than a Connection: this runs while the process ends, when the connection
// library's own statics may already be gone.
void PgTestCluster::dropDatabases()
{
    if (databases_.empty())
        return;
    std::error_code ec;
    const fs::path psql = fs::exists(binDir_ / "psql", ec) ? binDir_ / "psql" : findProgram("psql");
    std::vector<std::string> args = {psql.string(), "-X", "-q", "-h", folder_.string(), "-p",
                                     std::to_string(port_), "-U", user_, "-d", "postgres"};
    for (const auto& name : databases_)
        args.insert(args.end(), {"-c", "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"});
    // Each database gets its own -c command, and WITH (FORCE) ends sessions still attached to it.
    // Output is discarded and the exit status is ignored.
    run(args, "/dev/null");
}

std::string PgTestCluster::connectionString(const std::string& database) const
{
    return "Provider=PostgreSQL;Data Source=" + folder_.string() + ";Port=" + std::to_string(port_) +
           ";Initial Catalog=" + database + ";User ID=" + user_ + ";";
}

std::string PgTestCluster::odbcConnectionString(const std::string& database) const
{
    return "Driver={PostgreSQL Unicode};Servername=" + folder_.string() + ";Port=" + std::to_string(port_) +
           ";Database=" + database + ";Uid=" + user_ + ";BoolsAsChar=0;";
}

std::string PgTestCluster::createDatabase()
{
    // Other test processes may share the cluster: the process id keeps the names apart.
    const std::string name = "kvtest" + std::to_string(getpid()) + "_" + std::to_string(databases_.size() + 1);
    Connection admin(DatabaseType::PGSQL, connectionString("postgres"));
    admin.Open();
    // template0 lets the new database take UTF8 whatever encoding template1 has.
    admin.Execute("CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0");
    databases_.push_back(name);
    return name;
}

} // namespace kv::testing
