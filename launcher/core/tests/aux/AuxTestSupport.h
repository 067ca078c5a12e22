#pragma once
// What the tests of the auxiliary processes share: a private runtime folder of their own
// (KOVEX_RUNTIME_DIR, inherited by the programs they start), the application object the bus's
// receiver needs, an event loop run until a condition holds, a clock that only the sleeper moves,
// and a look at whether a process still exists.

#include "runtime/core/Seams.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace kv::launcher::testing {

// The folder for this test program, made once (short, for the socket path's limit).
const std::filesystem::path& TestRuntimeFolder();
void EnsureApplication();
// Runs the event loop until `done` or `limit` passes; answers `done()`.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
// True when a process of that number exists and is not a zombie.
bool ProcessExists(pid_t pid);
// Waits (really) until the process is gone or `limit` passes.
bool WaitGone(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(10));
std::string Folder(const std::string& file);
std::string FileName(const std::string& file);

class FakeTime final : public Clock, public Sleeper {
public:
    std::chrono::system_clock::time_point now() const override { return {}; }
    std::chrono::steady_clock::time_point steadyNow() const override { return now_; }
    void sleep(std::chrono::milliseconds duration) override
    {
        slept += duration;
        ++sleeps;
        now_ += duration;
    }
    std::chrono::milliseconds slept {0};
    int sleeps = 0;

private:
    std::chrono::steady_clock::time_point now_ {};
};

} // namespace kv::launcher::testing
