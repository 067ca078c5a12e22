// Sound verdicts of company databases kept for a moment, on a manual process clock: the database is
// not opened again within the time kept, is checked again after it, and a failure is never kept.

#include "runtime/core/Seams.h"
#include "runtime/core/testing/ManualClock.h"
#include "runtime/core/testing/TestThread.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "server/dbstatus/DatabaseStatusWriter.h"
#include "server/dbstatus/SoundVerdicts.h"
#include "server/dbstatus/TKvVelmorDBStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

namespace kv::dbstatus {
namespace {

using namespace std::chrono_literals;

class KeptVerdicts : public ::testing::Test {
protected:
    ManualClock clock_;
    ScopedSeam<Clock> seam_{clock_};
};

// With the real check on an SQLite company database: once found sound, the database is not opened
// again within the time kept (its file is gone, and the verdict stands); after it, the check runs
// again, finds nothing to connect to and makes no file.
TEST_F(KeptVerdicts, ASoundDatabaseIsNotOpenedAgainWithinTheTimeKept)
{
    testing::TempFolder folder;
    const std::filesystem::path file = folder / "empresa.db";
    const std::string connectionString = "Provider=SQLITE;Data Source=" + file.string() + ";";
    {
        Connection writer(DatabaseType::SQLITE, connectionString);
        writer.Open();
        WriteDatabaseStatus(writer, 'Z');
    }
    SoundVerdicts verdicts(TKvVelmorDBStatus::CheckDatabase);
    verdicts.CheckDatabase(connectionString, 5s);
    std::filesystem::remove(file);

    clock_.elapsed += 4999ms;
    EXPECT_NO_THROW(verdicts.CheckDatabase(connectionString, 5s));
    clock_.elapsed += 1ms;
    EXPECT_THROW(verdicts.CheckDatabase(connectionString, 5s), EKvVelmorLoginFailed);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_THROW(verdicts.CheckDatabase(connectionString, 5s), EKvVelmorLoginFailed) << "the failure is not kept";
}

// The checks that run, counted: a failure is checked again at once and then kept once sound; each
// string is its own; no time kept checks every time.
TEST_F(KeptVerdicts, OnlySoundVerdictsOfTheSameStringAreKept)
{
    std::map<std::string, int> checks;
    std::map<std::string, bool> failing;
    SoundVerdicts verdicts([&](const std::string& s) {
        ++checks[s];
        if (failing[s]) throw EKvVelmorDBNotChecked("no verificada");
    });
    const std::string a = "Provider=SQLITE;Data Source=/datos/a.db;";
    const std::string b = "Provider=SQLITE;Data Source=/datos/a.db; ";   // another spelling: another string

    failing[a] = true;
    for (int i = 0; i < 2; ++i) EXPECT_THROW(verdicts.CheckDatabase(a, 5s), EKvVelmorDBNotChecked);
    EXPECT_EQ(checks[a], 2);
    failing[a] = false;
    for (int i = 0; i < 3; ++i) verdicts.CheckDatabase(a, 5s);
    EXPECT_EQ(checks[a], 3);
    verdicts.CheckDatabase(b, 5s);
    EXPECT_EQ(checks[b], 1);

    failing[a] = true;   // the database turns bad: seen once the time kept is over
    clock_.elapsed += 4s;
    verdicts.CheckDatabase(a, 5s);
    clock_.elapsed += 1s;
    EXPECT_THROW(verdicts.CheckDatabase(a, 5s), EKvVelmorDBNotChecked);
    EXPECT_EQ(checks[a], 4);

    const std::string c = "Provider=SQLITE;Data Source=/datos/c.db;";
    for (int i = 0; i < 3; ++i) verdicts.CheckDatabase(c, 0ms);
    EXPECT_EQ(checks[c], 3);
    EXPECT_EQ(verdicts.KeptCount(), 0u) << "a failed, b's time is over, c was never kept";
}

// A kept string carries a password: once its time is over it is gone at the next look-up of any
// string, not when the table happens to fill.
TEST_F(KeptVerdicts, VerdictsWhoseTimeIsOverAreDroppedAtTheNextLookUp)
{
    int checks = 0;
    SoundVerdicts verdicts([&](const std::string&) { ++checks; });
    for (int i = 0; i < 10; ++i) verdicts.CheckDatabase("Password=clave-" + std::to_string(i) + ";", 5s);
    clock_.elapsed += 3s;
    verdicts.CheckDatabase("Password=reciente;", 5s);
    EXPECT_EQ(verdicts.KeptCount(), 11u);

    clock_.elapsed += 2s;   // the first ten are over, the recent one is not
    verdicts.CheckDatabase("Password=reciente;", 5s);
    EXPECT_EQ(verdicts.KeptCount(), 1u);
    EXPECT_EQ(checks, 11) << "the recent verdict still stands";
}

// A check that failed while another was running may be the newer word on the database: the other's
// sound verdict is not kept.
TEST_F(KeptVerdicts, AFailureDuringACheckIsNotOverruled)
{
    int checks = 0;
    SoundVerdicts* self = nullptr;
    SoundVerdicts verdicts([&](const std::string& s) {
        ++checks;
        if (s == "bad") throw EKvVelmorLoginFailed("sin conexión");
        EXPECT_THROW(self->CheckDatabase("bad", 5s), EKvVelmorLoginFailed);
    });
    self = &verdicts;
    verdicts.CheckDatabase("good", 5s);
    verdicts.CheckDatabase("good", 5s);
    EXPECT_EQ(checks, 4);
}

// Pooled workers check at once: every call ends, each string is checked at least once and at most
// once per thread, and the strings kept stay bounded.
TEST_F(KeptVerdicts, ThreadsCheckSideBySideAndTheKeptStringsAreBounded)
{
    std::atomic<int> checks{0};
    SoundVerdicts verdicts([&](const std::string&) { ++checks; });
    constexpr int Threads = 4;
    constexpr int Strings = 8;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.push_back(TestThread([&] {
            for (int i = 0; i < 200; ++i) {
                verdicts.CheckDatabase("empresa-" + std::to_string(i % Strings), 5s);
                ++calls;
            }
        }));
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(calls, Threads * 200);
    EXPECT_GE(checks, Strings);
    EXPECT_LE(checks, Strings * Threads);

    for (std::size_t i = 0; i < SoundVerdicts::MaxKept + 10; ++i) verdicts.CheckDatabase("otra-" + std::to_string(i), 5s);
    EXPECT_EQ(verdicts.KeptCount(), SoundVerdicts::MaxKept);
}

} // namespace
} // namespace kv::dbstatus
