#pragma once
// What the log tests share: a temporary KOVEX_ROOT per test, a fixed clock, a sleeper that only
// records, an event log kept in memory, and helpers to write Log.Ini and read log files.

#include "platform/log/TLogFile.h"
#include "runtime/core/Seams.h"
#include "runtime/delphi/Delphi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::logtest {

class RecordingSleeper : public Sleeper {
public:
    void sleep(std::chrono::milliseconds duration) override { sleeps.push_back(duration); }
    std::vector<std::chrono::milliseconds> sleeps;
};

class FixedClock : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return at; }
    std::chrono::steady_clock::time_point steadyNow() const override { return {}; }
    std::chrono::system_clock::time_point at;
};

struct Event {
    std::string source;
    os::EventType type;
    std::string message;
};

// The local time 2024-03-05 14:07:09.042, whatever the machine's time zone.
std::chrono::system_clock::time_point fixedLocalTime();
inline constexpr const char* fixedStamp = "2024/03/05 14:07:09:042";

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);
// "a\nb\n" -> "a\r\nb\r\n": fixtures are kept with plain line ends.
std::string crlf(const std::string& text);
std::vector<std::string> lines(const std::string& content);   // split at CR LF

class LogTest : public ::testing::Test {
protected:
    LogTest();
    ~LogTest() override;

    std::string commonFolder() const;          // where Log.Ini lives, ending with "/"
    std::string logsFolder() const;            // the default log folder, ending with "/"
    std::filesystem::path iniPath() const;
    void writeIni(const std::string& content) const;   // plain line ends become CR LF
    std::string iniContent() const;

    // A logger whose event-log entries land in `events`.
    std::unique_ptr<TLogFile> newLogger(const std::string& processId = {});
    // The default log file of this program (its name with ".log") in `folder`.
    std::string defaultLogFile(const std::string& folder) const;
    std::vector<std::string> logLines(const std::string& file) const;

    std::filesystem::path root;
    RecordingSleeper sleeper;
    FixedClock clock;
    std::vector<Event> events;

private:
    std::optional<std::string> previousRoot_;
    ScopedSeam<Sleeper> sleeperSeam_{sleeper};
    ScopedSeam<Clock> clockSeam_{clock};
    FormatSettings previousSettings_;
};

} // namespace kv::logtest
