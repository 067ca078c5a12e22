#pragma once
// The viewer's test bench: a fetch source the test drives (each resume starts a "fetch" that the
// test ends with the values it wants), a clock the test moves, and a program folder, settings file
// and templates folder of its own in a temporary folder.

#include "dashboard/template/tests/IndicatorRows.h"
#include "dashboard/viewer/TVisorIndicadores.h"

#include "runtime/core/Seams.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv::dashboard::testing {

// What the fake source shares with its test.
struct FakeFetch {
    bool running = false;
    int resumes = 0;
    std::vector<std::string> companyFilters;   // the filter at each resume
    std::string filter;
    std::string valuesText;
    bool success = false;
    std::string error;
    TDateTime fetchTime = 0;
    std::string password;                      // what the source was made with
};

class MovableClock : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return now_; }
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::time_point(now_.time_since_epoch()); }
    void advance(std::chrono::seconds by) { now_ += by; }

private:
    std::chrono::system_clock::time_point now_ = std::chrono::system_clock::from_time_t(1765281600);   // 2025-12-09
};

class VisorTest : public ::testing::Test {
protected:
    VisorTest();
    ~VisorTest() override;

    // The viewer on the bench's dock panel, for user "ana" of company "acme".
    std::unique_ptr<TVisorIndicadores> makeViewer(const std::string& company = "acme");
    // Ends the running fetch with these rows (a successful fetch) at the clock's time.
    void finishFetch(const std::vector<IndicatorRow>& rows);
    void failFetch(const std::string& error);
    void writeSettings(const std::string& content) const;
    std::string readSettings() const;
    void writeFile(const std::filesystem::path& file, const std::string& content) const;

    std::filesystem::path root_;
    std::filesystem::path programFolder_;
    VisorPaths paths_;
    std::shared_ptr<FakeFetch> fetch_ = std::make_shared<FakeFetch>();
    MovableClock clock_;
    std::unique_ptr<ScopedSeam<Clock>> clockSeam_;
    std::unique_ptr<QWidget> dock_;
};

// A sibling program that writes its working folder and each argument, one a line in brackets, to
// "<its name>.args" beside it.
void writeRecordingProgram(const std::filesystem::path& program);
// The recorded lines once the program has written them (waits up to five seconds).
std::vector<std::string> recordedRun(const std::filesystem::path& program);

} // namespace kv::dashboard::testing
