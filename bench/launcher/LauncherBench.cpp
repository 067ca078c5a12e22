// The launcher as its user waits for it: the start-up to a usable window over the real daemons
// (against the bare sign-on), and a 2,000-entry module menu shown in the window (against a plain
// tree widget). Each part runs in child processes of this program (--child ROLE).
//
//     bench_launcher [--runs N (5)] [--rounds M (15)] [--part startup|menu]

#include "bench/launcher/MenuShowBench.h"
#include "bench/launcher/StartUpBench.h"

#include "demo/remote/ChildProcess.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/os/Os.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace std::chrono_literals;

struct Options {
    int runs = 5;
    int rounds = 15;
    std::string part;    // empty: both
    std::string child;   // the role of a child run
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--runs") options.runs = std::clamp(std::atoi(value.c_str()), 1, 50);
        else if (name == "--rounds") options.rounds = std::clamp(std::atoi(value.c_str()), 1, 200);
        else if (name == "--part") options.part = value;
        else if (name == "--child") options.child = value;
        else throw std::invalid_argument("unknown option " + std::string(name));
    }
    return options;
}

// The menu part in a process of its own, so its temporary installation never meets the daemons'.
void RunMenuPart(const std::string& program, int rounds)
{
    kv::testing::TempFolder folder;
    kv::demo::ChildProcess child({program, "--child", kv::bench::MenuRole, "--rounds", std::to_string(rounds)},
                                 folder.path() / "menu", {"QT_QPA_PLATFORM=offscreen", "QT_NO_GLIB=1"});
    const auto code = child.WaitExit(600s);
    std::cout << child.Output();
    if (code != 0) throw std::runtime_error("the menu part failed:\n" + child.Errors());
}

int Run(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    const std::string program = kv::os::executablePath().string();
    if (options.child == kv::bench::StartUpRole) return kv::bench::RunStartUpOnce(program);
    if (options.child == kv::bench::SignOnRole) return kv::bench::RunSignOnOnce();
    if (options.child == kv::bench::MenuRole) return kv::bench::RunMenuShowRounds(argc, argv, options.rounds);
    if (!options.child.empty()) throw std::invalid_argument("unknown role " + options.child);

    if (options.part.empty() || options.part == "menu") RunMenuPart(program, options.rounds);
    if (options.part.empty() || options.part == "startup") kv::bench::RunStartUpRounds(program, options.runs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "bench_launcher: " << error.what() << '\n';
        return 1;
    }
}
