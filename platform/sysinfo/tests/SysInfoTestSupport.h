#pragma once
// A fresh machine for the system-information tests: a temporary KOVEX_ROOT, a fixed computer name,
// a clock and a sleeper that only record, a service-state source that answers what the test says,
// and helpers to write the owner-only key files of a deployment.

#include "platform/sysinfo/ServiceState.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/TKvSysInfoStub.h"
#include "runtime/core/Seams.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kv::sysinfo::testing {

class FixedComputerName final : public ComputerNameSource {
public:
    std::string computerName() const override { return "PC-01"; }
};

class ManualClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return now_; }
    std::chrono::steady_clock::time_point steadyNow() const override { return steady_; }
    void advance(std::chrono::milliseconds d) { now_ += d; steady_ += d; }

private:
    std::chrono::system_clock::time_point now_ = std::chrono::system_clock::from_time_t(1700000000);
    std::chrono::steady_clock::time_point steady_{};
};

// Records every pause; `onSleep` lets a test change the world while "asleep".
class RecordingSleeper final : public Sleeper {
public:
    void sleep(std::chrono::milliseconds d) override
    {
        {
            std::lock_guard lock(mutex);
            pauses.push_back(d);
        }
        if (onSleep) onSleep(pauses.size());
    }
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> pauses;
    std::function<void(std::size_t)> onSleep;
};

// Answers the queued states in turn (the last one repeats); none means "cannot be queried".
class ScriptedServiceState final : public ServiceStateSource {
public:
    std::optional<int> queryState(std::string_view, std::string_view service) override
    {
        std::lock_guard lock(mutex_);
        ++queries;
        lastService = std::string(service);
        if (states_.size() > 1) {
            auto s = states_.front();
            states_.pop_front();
            return s;
        }
        return states_.empty() ? std::nullopt : states_.front();
    }
    void script(std::deque<std::optional<int>> states)
    {
        std::lock_guard lock(mutex_);
        states_ = std::move(states);
    }
    int queries = 0;
    std::string lastService;

private:
    std::mutex mutex_;
    std::deque<std::optional<int>> states_{ServiceRunning};
};

class SysInfoFixture : public ::testing::Test {
protected:
    // `fakeServiceState` false leaves the system's service-state source (the pid file) in place.
    explicit SysInfoFixture(bool fakeServiceState = true)
    {
        if (fakeServiceState) stateSeam_.emplace(state_);
        TKvSysInfoStub::ClearCaches();
    }
    ~SysInfoFixture() override { TKvSysInfoStub::ClearCaches(); }

    std::filesystem::path root() const { return temp_.path(); }
    std::filesystem::path common() const { return CommonDataFolder(); }
    void writeServicesIni(const std::string& content) const;
    // A channel key file (mode 0600) under the common data folder; answers its path.
    std::filesystem::path writeChannelKey(const std::string& hex, const char* name = "Keys/SysInfoChannel.key") const;

    ManualClock clock_;
    RecordingSleeper sleeper_;
    ScriptedServiceState state_;

private:
    os::testing::TempFolder temp_;
    os::testing::ScopedEnv rootEnv_{"KOVEX_ROOT", temp_.path().string()};
    os::testing::ScopedEnv domainEnv_{"KOVEX_DOMAIN", "dominio"};
    FixedComputerName computerName_;
    ScopedSeam<ComputerNameSource> nameSeam_{computerName_};
    ScopedSeam<Clock> clockSeam_{clock_};
    ScopedSeam<Sleeper> sleeperSeam_{sleeper_};
    std::optional<ScopedServiceStateSource> stateSeam_;
};

inline constexpr const char* kTestChannelKey = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";

// An RSA key pair (2048 bits) as PEM files, the private one with mode 0600.
void WriteRsaKeyPair(const std::filesystem::path& privateFile, const std::filesystem::path& publicFile);

} // namespace kv::sysinfo::testing
