#include "server/system/ConcurrentTasks.h"

#include "platform/log/TLogFile.h"
#include "runtime/delphi/Delphi.h"

#include <thread>

namespace kv::system {

namespace {

// The logger a task on another thread must use: in the server host each thread has its own, so the
// caller's is lent; elsewhere every thread already shares the process's.
TLogFile* LoggerToLend()
{
    if (!ServerHostMode()) return nullptr;
    try {
        return &LogFile();
    } catch (...) {
        return nullptr;   // the caller has none either; its tasks fail as they would on its thread
    }
}

} // namespace

std::vector<std::exception_ptr> RunConcurrently(const std::vector<std::function<void()>>& tasks)
{
    std::vector<std::exception_ptr> failures(tasks.size());
    if (tasks.empty()) return failures;
    TLogFile* const logger = LoggerToLend();
    const FormatSettings settings = formatSettings();
    const auto run = [&](std::size_t i, bool ownThread) {
        try {
            if (ownThread) {
                if (logger) SetThreadLogFile(logger);
                formatSettings() = settings;
            }
            tasks[i]();
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::jthread> threads;
    threads.reserve(tasks.size() - 1);
    std::size_t next = 1;
    try {
        for (; next < tasks.size(); ++next) threads.emplace_back([&run, i = next] { run(i, true); });
    } catch (...) {
        for (; next < tasks.size(); ++next) run(next, false);
    }
    run(0, false);
    threads.clear();   // joins
    return failures;
}

} // namespace kv::system
