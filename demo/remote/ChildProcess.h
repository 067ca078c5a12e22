#pragma once
// A program started for the demo's services and their tests: spawned without a shell, this
// process's environment plus a few variables, its stdout and stderr in files, waited for with
// bounded waits and ended by its pid (SIGTERM, then SIGKILL when it does not stop).

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kv::demo {

class ChildProcess {
public:
    // Raises std::runtime_error when the program cannot be started.
    ChildProcess(std::vector<std::string> arguments, const std::filesystem::path& outputs,
                 const std::vector<std::string>& extraEnvironment = {});
    ~ChildProcess();   // stops it when still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The first capture of `pattern` in its stdout once printed; raises std::runtime_error with its
    // output when it ends first or `limit` passes.
    std::string WaitForOutput(const std::regex& pattern, std::chrono::milliseconds limit);
    // Its exit code (128 + the signal when killed) once it ended within `limit`.
    std::optional<int> WaitExit(std::chrono::milliseconds limit);
    // SIGTERM, then SIGKILL after `grace`; its exit code.
    int Stop(std::chrono::milliseconds grace = std::chrono::seconds(10));

    pid_t Pid() const noexcept { return pid_; }
    std::string Output() const;
    std::string Errors() const;

private:
    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = -1;
    std::optional<int> exit_;
};

} // namespace kv::demo
