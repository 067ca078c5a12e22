/*
 * Test fixture. Each test gets its own temporary tree holding a program folder with the two
 * message pictures, a user settings folder, a templates folder, a seamed clock and a dock widget.
 * makeViewer gives the viewer a factory that returns a FakeSource sharing the fixture's FakeFetch.
 * finishFetch and failFetch then play the end of a fetch by filling that shared state and clearing
 * `running`. writeRecordingProgram and recordedRun stand in for sibling programs: the script
 * records its working folder and arguments in a file beside it, and the test waits for that file.
 */
#include "dashboard/viewer/tests/VisorFixture.h"

#include "platform/db/HexText.h"
#include "platform/db/RecordsetTransfer.h"

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace kv::dashboard::testing {

namespace fs = std::filesystem;

namespace {

// Suspended is true whenever no fetch is running. Resume starts a fetch, counts it and records the
// company filter in effect. Every accessor calls turn() first, so a viewer that reads data during
// a fetch gets a std::logic_error.
class FakeSource final : public IndicatorSource {
public:
    explicit FakeSource(std::shared_ptr<FakeFetch> fetch) : fetch_(std::move(fetch)) {}
    bool Suspended() const override { return !fetch_->running; }
    void Resume() override
    {
        // Checked before `running` is set, so resuming while a fetch is still running throws.
        turn();
        fetch_->running = true;
        ++fetch_->resumes;
        fetch_->companyFilters.push_back(fetch_->filter);
    }
    // The comma operator runs turn() before the assignment or the returned read, in each of these
    // one-line members.
    void setCompanyFilter(std::string company) override { turn(), fetch_->filter = std::move(company); }
    std::string ValuesAsText() const override { return turn(), fetch_->valuesText; }
    bool Success() const override { return turn(), fetch_->success; }
    std::string ErrorText() const override { return turn(), fetch_->error; }
    TDateTime FetchTime() const override { return turn(), fetch_->fetchTime; }

private:
    // As the real thread: its data is the viewer's only between fetches.
    void turn() const
    {
        if (fetch_->running) throw std::logic_error("touched during a fetch");
    }
    std::shared_ptr<FakeFetch> fetch_;
};

} // namespace

VisorTest::VisorTest()
{
    // The process id and the test name keep concurrent runs and different tests out of each
    // other's folders. remove_all clears what an earlier run of the same test left behind.
    root_ = fs::temp_directory_path() / ("visor-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    programFolder_ = root_ / "programa";
    fs::create_directories(programFolder_);
    // KV_TEST_DATA must be set and must name a folder holding "pictures". copy_file would throw if
    // a target existed, which the remove_all above rules out.
    const fs::path pictures = fs::path(std::getenv("KV_TEST_DATA")) / "pictures";
    for (const char* name : {"Buscando_Indicadores.gif", "tablero_x.gif"}) fs::copy_file(pictures / name, programFolder_ / name);
    paths_.settingsFile = root_ / "usuario" / "DefConIM.ini";
    paths_.templatesFolder = root_ / "config" / "Plantillas de Tablero" / "Templates" / "VISORMENU";
    fs::create_directories(paths_.settingsFile.parent_path());
    fs::create_directories(paths_.templatesFolder);
    ::setenv("KOVEX_SIBLING_KEY", KV_DEMO_SIBLING_KEY, 1);
    // Installs clock_ through the seam for the fixture's lifetime; finishFetch and failFetch
    // advance it before reading Now().
    clockSeam_ = std::make_unique<ScopedSeam<Clock>>(clock_);
    dock_ = std::make_unique<QWidget>();
    dock_->resize(320, 480);
}

VisorTest::~VisorTest()
{
    // The dock, and the viewer widgets built on it, are destroyed while the clock seam is still in
    // place; the seam is removed next. The folder goes last, with an error_code, so a failure
    // there does not throw from the destructor.
    dock_.reset();
    clockSeam_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::unique_ptr<TVisorIndicadores> VisorTest::makeViewer(const std::string& company)
{
    // A copy of the shared pointer keeps the fetch state alive inside the factory lambda for as
    // long as the viewer holds it.
    auto fetch = fetch_;
    return std::make_unique<TVisorIndicadores>(
        dock_.get(), "tablero.local", "INST1", "ana", TextToHex("clave"), programFolder_, company, paths_,
        [fetch](const std::string&, const std::string&, const std::string&, const std::string& password) {
            // Records the password the viewer hands to the source, so a test can check which form
            // it passes.
            fetch->password = password;
            return std::make_unique<FakeSource>(fetch);
        });
}

void VisorTest::finishFetch(const std::vector<IndicatorRow>& rows)
{
    clock_.advance(std::chrono::seconds(1));   // a fetch takes time: each ends at a time of its own
    fetch_->valuesText = RecordsetToText(indicatorRecordset(rows), true);
    fetch_->success = true;
    fetch_->error.clear();
    fetch_->fetchTime = Now();
    // Cleared last: from here on FakeSource's reads are allowed and Suspended reports true, which
    // the viewer takes as a finished fetch.
    fetch_->running = false;
}

void VisorTest::failFetch(const std::string& error)
{
    clock_.advance(std::chrono::seconds(1));
    fetch_->valuesText.clear();
    fetch_->success = false;
    fetch_->error = error;
    fetch_->fetchTime = Now();
    fetch_->running = false;
}

void VisorTest::writeFile(const fs::path& file, const std::string& content) const
{
    fs::create_directories(file.parent_path());
    // Binary mode writes the content byte for byte, with no newline translation.
    std::ofstream(file, std::ios::binary) << content;
}

void VisorTest::writeSettings(const std::string& content) const { writeFile(paths_.settingsFile, content); }

std::string VisorTest::readSettings() const
{
    std::ifstream in(paths_.settingsFile, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeRecordingProgram(const fs::path& program)
{
    // The script writes a ".tmp" file and then moves it into place, so recordedRun never reads a
    // half-written file. Each argument is bracketed, so an argument of " " shows as "[ ]". The
    // first line is the working folder.
    std::ofstream(program) << "#!/bin/sh\n"
                              "out=\"$0.args\"\n"
                              "pwd > \"$out.tmp\"\n"
                              "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out.tmp\"; done\n"
                              "mv \"$out.tmp\" \"$out\"\n";
    // Sets the permissions to read, write and run for the owner only, which replaces any others.
    fs::permissions(program, fs::perms::owner_all);
}

std::vector<std::string> recordedRun(const fs::path& program)
{
    const fs::path file = program.string() + ".args";
    // Polls every 10 ms for up to 30 seconds. If the file never appears, the stream fails to open
    // and an empty vector is returned.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !fs::exists(file) && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace kv::dashboard::testing
