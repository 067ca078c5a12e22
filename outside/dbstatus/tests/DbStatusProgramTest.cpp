// The maintenance tool's stand-in, run as a program: what it writes is what the status check reads,
// a wrong command line writes nothing, and a password never reaches its output.

#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "server/dbstatus/TKvVelmorDBStatus.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {
namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string output;   // standard output and error together
};

std::string shellQuoted(const std::string& arg)
{
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramRun runProgram(const std::vector<std::string>& args)
{
    std::string command = KV_DBSTATUS;
    for (const std::string& arg : args)
        command += " " + shellQuoted(arg);
    command += " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The verdict the sign-on's check gives: the exception's class, empty when sound.
std::string Verdict(const std::string& connectionString)
{
    try {
        TKvVelmorDBStatus::CheckDatabase(connectionString);
    } catch (const Exception& e) {
        return e.ClassName();
    }
    return {};
}

class DbStatusProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        Connection c(DatabaseType::SQLITE, "Data Source=" + file.string());
        c.Open();
        c.Execute("CREATE TABLE CTA107 (NRO_SUCURS INTEGER, SUCUR_CCEN INTEGER)");
    }

    testing::TempFolder folder;
    std::filesystem::path file = folder / "empresa.sqlite";
    std::string connectionString = "Provider=SQLITE;Data Source=" + file.string() + ";";
};

TEST_F(DbStatusProgram, TheWrittenLetterIsTheVerdictTheCheckReads)
{
    struct Case { std::string letter; const char* verdict; };
    for (const Case& c : std::vector<Case>{{"P", "EKvVelmorDBNotChecked"},
                                           {"K", "EKvVelmorDBCheckFailed"},
                                           {"I", "EKvVelmorDBFailOnInstall"},
                                           {"z", "EKvVelmorDBDataCheckError"},
                                           {"Z", ""}}) {
        const ProgramRun run = runProgram({"--sqlite", file.string(), c.letter});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Verdict(connectionString), c.verdict) << c.letter;
    }
    // The whole connection string names the database just as well, and the verdict is replaced.
    EXPECT_EQ(runProgram({connectionString, "K"}).exitCode, 0);
    EXPECT_EQ(Verdict(connectionString), "EKvVelmorDBCheckFailed");
}

// Nothing is written on a wrong command line or a database that is not there; the verdict already
// in the database stays.
TEST_F(DbStatusProgram, BadInputWritesNothing)
{
    ASSERT_EQ(runProgram({"--sqlite", file.string(), "Z"}).exitCode, 0);
    const std::string missing = (folder / "nohay.sqlite").string();
    struct Case { std::vector<std::string> args; int exitCode; const char* says; };
    for (const Case& c : std::vector<Case>{
             {{}, 2, "Uso: kovex-dbstatus"},
             {{"--sqlite", file.string()}, 2, "argumentos incorrectos"},
             {{"--sqlite", file.string(), "ZZ"}, 2, "un único carácter"},
             {{"--sqlite", file.string(), ""}, 2, "un único carácter"},
             {{"--sqlite", file.string(), " "}, 2, "un único carácter"},
             {{"--pgsql", file.string(), "K"}, 2, "argumentos incorrectos"},
             {{"", "K"}, 2, "vacía"},
             {{std::string(5000, 'x'), "K"}, 2, "demasiado largo"},
             {{"--sqlite", missing, "K"}, 1, "no existe"},
             {{"Provider=SQLITE;Data Source=" + missing, "K"}, 1, "no existe"},
             {{"Provider=SQLITE;Data Source=\"" + file.string(), "K"}, 1, "no se pudo escribir"},
         }) {
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(Verdict(connectionString), "");
}

// A connection string's password shows masked, on success and on failure.
TEST_F(DbStatusProgram, NeverPrintsThePassword)
{
    const ProgramRun written = runProgram({connectionString + "Password=Secreto-42;", "Z"});
    EXPECT_EQ(written.exitCode, 0) << written.output;
    EXPECT_NE(written.output.find("Password=***"), std::string::npos) << written.output;

    const std::string server = "Provider=PGSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=e1;User ID=u;"
                               "Password=Secreto-42;Connect Timeout=2";
    const ProgramRun failed = runProgram({server, "Z"});
    EXPECT_EQ(failed.exitCode, 1) << failed.output;
    EXPECT_NE(failed.output.find("Password=***"), std::string::npos) << failed.output;
    for (const ProgramRun& run : {written, failed})
        EXPECT_EQ(run.output.find("Secreto-42"), std::string::npos) << run.output;
}

} // namespace
} // namespace kv
