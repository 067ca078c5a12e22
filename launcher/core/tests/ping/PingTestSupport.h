#pragma once
// What the ping tests share: a fixed clock, and a machine registry and client folder in a temporary
// KOVEX_ROOT (the Qt application comes from runtime_qtcore_testing).

#include "runtime/core/Seams.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace kv::launcher::testing {

class FixedClock final : public Clock {
public:
    explicit FixedClock(std::chrono::system_clock::time_point t) : t_(t) {}
    std::chrono::system_clock::time_point now() const override { return t_; }
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::now(); }

private:
    std::chrono::system_clock::time_point t_;
};

// KOVEX_ROOT points to a fresh temporary folder while the object lives; "client" is a folder in it.
class PingRoot {
public:
    PingRoot();
    ~PingRoot();
    PingRoot(const PingRoot&) = delete;
    PingRoot& operator=(const PingRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path client() const { return path_ / "client"; }
    // Writes (or, with an empty text, deletes) the machine's ping address.
    void SetAddress(const std::string& address);
    // Writes the file's text as it is.
    void WriteClientFile(const std::string& user, const std::string& content);
    std::string ReadClientFile(const std::string& user) const;

private:
    std::filesystem::path path_;
    std::string savedRoot_;
    bool hadRoot_ = false;
};

} // namespace kv::launcher::testing
