/*
 * Backs the helpers the auxiliary-process tests share: a temporary runtime folder made on first
 * use and exported in KOVEX_RUNTIME_DIR, a Qt application object created once, a loop that runs Qt
 * events until a condition holds, and a real-time wait that reads a process's state from /proc.
 * TestRuntimeFolder must run before any program is spawned so the child inherits the variable.
 * ProcessExists treats a zombie as gone, and WaitGone relies on that.
 */
#include "AuxTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace kv::launcher::testing {

namespace fs = std::filesystem;

namespace {

// Made once per test program and removed at its end.
struct RuntimeFolder {
    RuntimeFolder()
    {
        // mkdtemp fills in the six X's in place; the path is kept short because socket paths have
        // a length limit.
        char pattern[] = "/tmp/kvauxXXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("no temporary folder");
        ::setenv("KOVEX_RUNTIME_DIR", pattern, 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);   // for the keyboard program the tests start
        path = pattern;
    }
    ~RuntimeFolder()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing during program exit.
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

} // namespace

const fs::path& TestRuntimeFolder()
{
    // A function-local static: made on the first call and removed when the test program ends.
    static const RuntimeFolder folder;
    return folder.path;
}

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "launcher_core_aux_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it among the static destructors crashes.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Each turn runs Qt events for up to 10 ms, so `done` is checked again about every 10 ms.
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Checked once more, so a condition met right at the deadline still counts.
    return done();
}

bool ProcessExists(pid_t pid)
{
    // The third field of /proc/<pid>/stat is the state; a missing file means no such process, and
    // Z or X means it is a zombie or dead.
    std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    if (!(status >> number >> name >> state))
        return false;
    return state != "Z" && state != "X";
}

bool WaitGone(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (ProcessExists(pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !ProcessExists(pid);
}

std::string Folder(const std::string& file)
{
    return fs::path(file).parent_path().string();
}

std::string FileName(const std::string& file)
{
    return fs::path(file).filename().string();
}

} // namespace kv::launcher::testing
