// kvayuda: stands in for the compiled-help viewer the launcher's help starts (KOVEX_HELP_VIEWER),
// with the help file and the context number as its two arguments. On a display it shows the file
// and the topic asked for, and whether the file is there, until the user closes it;
// KOVEX_HELP_REPORT, when set, names a file it writes the same to. Exit 0.

#include "outside/help/HelpViewerFacts.h"
#include "outside/module/ModuleReport.h"
#include "outside/module/StandInWindow.h"
#include "runtime/os/Os.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace kv;
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (const auto report = os::environmentVariable("KOVEX_HELP_REPORT"); report && !report->empty())
            if (!module::WriteReport(*report, help::HelpViewerReport(args)))
                std::cerr << "kvayuda: no se pudo escribir " << *report << '\n';
        module::ShowStandInWindow(help::HelpViewerFacts(args), argv[0]);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "kvayuda: " << error.what() << '\n';
        return 1;
    }
}
