// kvprograma: stands in for the suite's other programs that the launcher starts (the dashboard's
// client, administrator, viewer and indicator configuration tool, the live client, the automation
// tools, the administrator). Installed under their names, it accepts any command line: on a
// display it shows which program it stands for and what it received, a password masked, until the
// user closes it; KOVEX_SIBLING_REPORT, when set, names a file it writes the same to. Exit 0.

#include "outside/module/ModuleReport.h"
#include "outside/module/StandInWindow.h"
#include "outside/sibling/SiblingStandIns.h"
#include "runtime/os/Os.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace kv;
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        const module::StandInFacts facts = sibling::SiblingWindowFacts(argc > 0 ? argv[0] : "kvprograma", args);
        if (const auto report = os::environmentVariable("KOVEX_SIBLING_REPORT"); report && !report->empty())
            if (!module::WriteReport(*report, sibling::SiblingReportText(facts)))
                std::cerr << "kvprograma: no se pudo escribir " << *report << '\n';
        module::ShowStandInWindow(facts, argv[0]);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "kvprograma: " << error.what() << '\n';
        return 1;
    }
}
