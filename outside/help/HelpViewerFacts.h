#pragma once
// What the help viewer stand-in shows and reports for the command line the launcher's help call
// gives it: the help file and the context number (0: the file's start or its contents).

#include "outside/module/StandInFacts.h"

#include <string>
#include <vector>

namespace kv::help {

// The window's facts for `args` (file, context): the file, whether it is there, and the topic asked
// for. A command line without a file says so instead of failing: the window shows what came.
module::StandInFacts HelpViewerFacts(const std::vector<std::string>& args);

// The same as lines of "key=value" (one line each, values on one line), for KOVEX_HELP_REPORT.
std::string HelpViewerReport(const std::vector<std::string>& args);

} // namespace kv::help
