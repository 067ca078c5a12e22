// kvmodule: the sample module program. Installed under the programs' names of the menu, it reads
// the launcher's command line, attaches to the live session through this account's log-on
// server, asks the session server for the user's companies, and writes what it found to the file
// named by KOVEX_MODULE_REPORT. On a display it then shows the same in its window (a password
// masked) until the user closes it. Exit 0 only when the live session took it in; 1 otherwise; 2
// when the command line fits neither layout.

#include "outside/module/LiveSession.h"
#include "outside/module/ModuleCommandLine.h"
#include "outside/module/ModuleReport.h"
#include "outside/module/StandInWindow.h"
#include "runtime/os/Os.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace kv::module;
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        std::error_code ec;
        const std::string folder = std::filesystem::current_path(ec).string();
        const auto line = ParseModuleCommandLine(args);
        const SessionAnswer session = line ? AttachToLiveSession(*line) : SessionAnswer{false, "línea de comandos no reconocida", false, {}};
        if (const auto report = kv::os::environmentVariable("KOVEX_MODULE_REPORT"); report && !report->empty())
            if (!WriteReport(*report, ReportText(args, folder, line, session)))
                std::cerr << "kvmodule: no se pudo escribir " << *report << '\n';
        const std::string file = std::filesystem::path(argc > 0 ? argv[0] : "kvmodule").filename().string();
        ShowStandInWindow(ModuleWindowFacts(file, args, line, session), argv[0]);
        if (!line)
            return 2;
        return session.live ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "kvmodule: " << error.what() << '\n';
        return 1;
    }
}
