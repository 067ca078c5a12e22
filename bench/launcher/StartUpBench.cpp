/*
 * Measures how long the launcher takes from the start of quendalMain to a painted, idle main
 * window, beside a bare sign-on, each timed in a child process that reports back as text. In the
 * parent, RunStartUpRounds keeps one road installation up, throws away a warm-up child of each
 * role, then alternates start-up and sign-on children. RunChild collects each child's stdout, and
 * Figure and ParseStartUp read its tab-separated lines back into numbers for the medians. In a
 * child, RunStartUpOnce hooks quendalMain's step callback to watch the main window's paints; once
 * the loop is idle after a paint, it records the time and raises SIGTERM. RunSignOnOnce times the
 * sign-on alone, and the two sides share nothing but the "name\tvalue" line format, so the
 * printing and the regular expressions must change together.
 */
#include "bench/launcher/StartUpBench.h"

#include "bench/common/BenchReport.h"
#include "bench/launcher/EventLoopIdle.h"
#include "demo/remote/DemoServices.h"
#include "launcher/app/QuendalMain.h"
#include "launcher/tests/road/RoadInstallation.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "platform/logon/MakeLogOnServer.h"

#include <QApplication>

#include <csignal>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kv::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The start-up's arguments and the timed sign-on use the same account and company, so the baseline
// signs on as the launcher does.
constexpr const char* User = "ana";
constexpr const char* Company = "Comercial Andes Ltda.";
// Target for the median time to a usable window, handed to PrintAim.
constexpr double AimMs = 2000;

// Elapsed milliseconds as a double, so the sub-millisecond part of the steady clock's duration
// survives.
double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The arguments laid out back to back, as the kernel lays out a process's own: the launcher
// takes the password out of that memory and moves the later ones up.
class ArgumentMemory {
public:
    // Offsets are collected first and turned into pointers only after every word is in bytes_,
    // because each insert may reallocate the buffer and move earlier words. For {"a", "bc"} the
    // bytes are "a\0bc\0", the offsets 0 and 2, and the count 2; the pointer list ends with a null
    // entry, as argv does.
    explicit ArgumentMemory(const std::vector<std::string>& words)
    {
        std::vector<std::size_t> offsets;
        for (const std::string& word : words) {
            offsets.push_back(bytes_.size());
            bytes_.insert(bytes_.end(), word.begin(), word.end());
            bytes_.push_back('\0');
        }
        for (std::size_t offset : offsets) pointers_.push_back(bytes_.data() + offset);
        count_ = static_cast<int>(offsets.size());
        pointers_.push_back(nullptr);
    }
    // Returned by reference so that a callee taking the count by reference can lower it in place
    // as it drops arguments.
    int& Count() { return count_; }
    char** Values() { return pointers_.data(); }

private:
    std::vector<char> bytes_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

// Qt's offscreen platform lets the child build and paint its window without a display.
std::vector<std::string> ChildEnvironment()
{
    return {"QT_QPA_PLATFORM=offscreen", "QT_NO_GLIB=1"};
}

// Milliseconds from the start of quendalMain: to the usable window, to quendalMain's return, and
// to each step in the order reached.
struct StartUpRun {
    double usable = 0, ended = 0;
    std::vector<std::pair<std::string, double>> steps;
};

// One child of the given role; its figures as it printed them.
std::string RunChild(const std::string& program, const std::string& role, const std::filesystem::path& outputs)
{
    demo::ChildProcess child({program, "--child", role}, outputs, ChildEnvironment());
    // An empty result means the 120-second wait ran out. It also compares unequal to 0, so it is
    // treated as a failure, and the message reports it as "timeout".
    const auto code = child.WaitExit(120s);
    if (code != 0)
        throw std::runtime_error(role + " run failed (" + (code ? std::to_string(*code) : "timeout") + "):\n" +
                                 child.Output() + child.Errors());
    return child.Output();
}

// The match must start a line, and ECMAScript "^" only matches at the start of the whole text,
// hence the "(^|\n)" alternative. From "usable\t812.5\nended\t901.2", the name "ended" yields
// 901.2; a missing name throws with the whole output.
double Figure(const std::string& output, const std::string& name)
{
    std::smatch found;
    if (!std::regex_search(output, found, std::regex("(^|\n)" + name + "\t([0-9.]+)")))
        throw std::runtime_error("no " + name + " in:\n" + output);
    return std::stod(found[2].str());
}

// Reads the lines RunStartUpOnce prints. "usable" and "ended" are required, while steps may be
// absent; steps keep the child's order.
StartUpRun ParseStartUp(const std::string& output)
{
    StartUpRun run{Figure(output, "usable"), Figure(output, "ended"), {}};
    const std::regex step("(^|\n)step\t([^\t]+)\t([0-9.]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), step); it != std::sregex_iterator(); ++it)
        run.steps.emplace_back((*it)[2].str(), std::stod((*it)[3].str()));
    return run;
}

// Step names are listed in the order first seen across the runs. Each median is taken only over
// the runs that reached that step, so a step seen in 3 of 5 runs gets the median of those 3 times.
void PrintSteps(const std::vector<StartUpRun>& runs)
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> at;
    for (const StartUpRun& run : runs)
        for (const auto& [name, ms] : run.steps) {
            if (!at.count(name)) order.push_back(name);
            at[name].push_back(ms);
        }
    std::cout << "  steps reached (median ms from the start of quendalMain):\n" << std::fixed << std::setprecision(1);
    for (const std::string& name : order)
        std::cout << "    " << std::left << std::setw(20) << name << std::right << std::setw(9) << Median(at[name])
                  << "\n";
}

} // namespace

int RunStartUpOnce(const std::string& program)
{
    launcher::StartUpDependencies dependencies = launcher::SystemStartUpDependencies();
    const Clock::time_point start = Clock::now();
    std::optional<double> usable;
    std::vector<std::pair<std::string, double>> steps;
    PaintWatcher* paints = nullptr;
    // Called from inside quendalMain, so the references into this frame stay valid for as long as
    // it can run.
    dependencies.onStep = [&](std::string_view step) {
        steps.emplace_back(std::string(step), MsSince(start));
        if (step == "layout") {
            // The window exists and is about to show: its own paint event says it was painted.
            paints = new PaintWatcher([](const QWidget& widget) { return widget.isWindow(); },
                                      QCoreApplication::instance());
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<launcher::TfrmMenuKovex*>(widget)) widget->installEventFilter(paints);
        } else if (step == "message loop") {
            // Waits until the loop is idle and at least one paint of the main window has been
            // seen. The time is taken then, and SIGTERM asks quendalMain to shut down as the real
            // program does.
            WhenIdle([&] { return paints && paints->Paints() > 0; },
                     [&] {
                         usable = MsSince(start);
                         std::raise(SIGTERM);
                     });
        }
    };
    // After the warm-up every run restores the layout the run before saved, as a user's start does.
    ArgumentMemory arguments({program, demo::DemoServices::Installation, "A", User, Company, "", "(demo)"});
    const int code = launcher::quendalMain(arguments.Count(), arguments.Values(), dependencies);
    const double ended = MsSince(start);
    // A non-zero exit or no usable time means the window was never confirmed painted. Nothing goes
    // to stdout, and the non-zero return lets the parent report the failure with the child's
    // output.
    if (code != 0 || !usable) {
        std::cerr << "quendalMain ended with " << code << (usable ? "" : " before its window was usable") << "\n";
        return 1;
    }
    // This is the format ParseStartUp and Figure expect: the name, a tab, then the number.
    for (const auto& [name, ms] : steps) std::cout << "step\t" << name << "\t" << ms << "\n";
    std::cout << "usable\t" << *usable << "\nended\t" << ended << "\n";
    return 0;
}

int RunSignOnOnce()
{
    std::string message;
    std::shared_ptr<logon::ILogOn> server;
    // The server is made inside the timed block, so the time covers both making it and LogOn; a
    // refused LogOn throws with the server's message.
    const double ms = TimedMs([&] {
        server = logon::MakeLogOnServer();
        if (!server->LogOn(demo::DemoServices::Installation, false, User, "demo", Company, "Quendal", 0, 0, 0,
                           message))
            throw std::runtime_error("LogOn: " + message);
    });
    server.reset();   // signs off, untimed
    std::cout << "signon\t" << ms << "\n";
    return 0;
}

int RunStartUpRounds(const std::string& program, int runs)
{
    launcher::road::RoadInstallation installation;
    // Handed to every child as its output location.
    const auto outputs = installation.Root() / "run";
    // Warm-up: the daemons' first connections and caches, the user's first layout file.
    RunChild(program, StartUpRole, outputs);
    RunChild(program, SignOnRole, outputs);

    std::vector<StartUpRun> startUps;
    std::vector<double> usable, ended, signOns;
    // Start-up and sign-on alternate within each round, so both see the daemons in the same state
    // over the whole series.
    for (int i = 0; i < runs; ++i) {
        startUps.push_back(ParseStartUp(RunChild(program, StartUpRole, outputs)));
        usable.push_back(startUps.back().usable);
        ended.push_back(startUps.back().ended);
        signOns.push_back(Figure(RunChild(program, SignOnRole, outputs), "signon"));
    }
    std::cout << std::fixed << std::setprecision(1) << "start-up to a usable window, " << runs
              << " runs, each in a fresh process (median ms)\n";
    PrintAim(std::cout, "  quendalMain to the painted, idle main window", Median(usable), AimMs);
    std::cout << "  quendalMain to its end after SIGTERM (layout saved, signed off): " << Median(ended) << " ms\n"
              << "  baseline, the sign-on alone (MakeLogOnServer + LogOn at kvlogond): " << Median(signOns) << " ms\n";
    // Divides the start-up median by the sign-on median, showing how many sign-ons' worth of time
    // the start-up takes.
    PrintRatio(std::cout, "  start-up / sign-on", Median(usable), Median(signOns), 0);
    PrintSteps(startUps);
    return 0;
}

} // namespace kv::bench
