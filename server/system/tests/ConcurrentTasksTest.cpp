// Tasks run at once come back with their failures in task order, none escaping its thread, and run
// as they would on the calling thread: with its logger and its format settings.

#include "server/system/ConcurrentTasks.h"

#include "platform/log/TLogFile.h"
#include "runtime/delphi/Delphi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace kv::system {
namespace {

TEST(ConcurrentTasks, FailuresComeBackInTaskOrderAndTheOtherTasksRun)
{
    std::atomic<int> ran{0};
    const auto fails = [&](const char* text) { return [&ran, text] { ++ran; throw std::runtime_error(text); }; };
    const auto works = [&] { ++ran; };
    const auto failures = RunConcurrently({fails("primera"), works, fails("tercera"), works, works});
    ASSERT_EQ(failures.size(), 5u);
    EXPECT_EQ(ran, 5);
    for (const std::size_t i : {1u, 3u, 4u}) EXPECT_FALSE(failures[i]) << i;
    const auto message = [](const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(message(failures[0]), "primera");
    EXPECT_EQ(message(failures[2]), "tercera");
    EXPECT_TRUE(RunConcurrently({}).empty());
}

TEST(ConcurrentTasks, TasksFormatAsTheCallerDoes)
{
    const FormatSettings saved = formatSettings();
    formatSettings().decimalSeparator = formatSettings().decimalSeparator == ',' ? '.' : ',';
    const char expected = formatSettings().decimalSeparator;
    std::vector<char> seen(4, 0);
    RunConcurrently({[&] { seen[0] = formatSettings().decimalSeparator; },
                     [&] { seen[1] = formatSettings().decimalSeparator; },
                     [&] { seen[2] = formatSettings().decimalSeparator; },
                     [&] { seen[3] = formatSettings().decimalSeparator; }});
    formatSettings() = saved;
    EXPECT_EQ(seen, std::vector<char>(4, expected));
}

// In the server host every thread must have a logger of its own; a task borrows the caller's.
TEST(ConcurrentTasks, TasksInTheServerHostLogThroughTheCallersLogger)
{
    const bool hostMode = ServerHostMode();
    TLogFile callers;
    SetServerHostMode(true);
    TLogFile* const previous = SetThreadLogFile(&callers);
    std::vector<TLogFile*> used(3, nullptr);
    const auto failures = RunConcurrently({[&] { used[0] = &LogFile(); }, [&] { used[1] = &LogFile(); },
                                           [&] { used[2] = &LogFile(); }});
    SetThreadLogFile(previous);
    SetServerHostMode(hostMode);
    for (const auto& failure : failures) EXPECT_FALSE(failure);
    EXPECT_EQ(used, std::vector<TLogFile*>(3, &callers));
}

} // namespace
} // namespace kv::system
