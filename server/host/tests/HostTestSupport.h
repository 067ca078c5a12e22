#pragma once
// A vostreld process for the tests: started with its own KOVEX_ROOT, stdout and stderr in files,
// waited for with bounded waits and stopped by its pid.

#include "runtime/data/connection/testing/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kv::host::testing {

using namespace std::chrono_literals;

// Writes `text` to the file.
void writeFile(const std::filesystem::path& path, const std::string& text);
std::string readFile(const std::filesystem::path& path);

class Daemon {
public:
    // Starts vostreld with `arguments`, KOVEX_ROOT = `root`.
    Daemon(const std::filesystem::path& root, const std::vector<std::string>& arguments);
    // Kills it when still running.
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Waits until it prints "listening" (true, with the port read) or ends.
    bool waitListening(std::chrono::milliseconds limit = 20s);
    // Its exit code once it ended within `limit`; nullopt while it still runs.
    std::optional<int> waitExit(std::chrono::milliseconds limit = 20s);
    void signal(int number) const;

    int port() const noexcept { return port_; }
    pid_t pid() const noexcept { return pid_; }
    std::string output() const { return readFile(out_); }
    std::string errors() const { return readFile(err_); }

private:
    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::optional<int> exit_;
};

} // namespace kv::host::testing
