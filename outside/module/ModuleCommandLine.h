#pragma once
// The two command lines the launcher gives a module program, as the program's arguments arrive
// (split by the ParamStr rules, which drop an empty quoted text, so a missing user or company
// leaves no argument at all):
//
//   process number up to 10000:  " "  letter  user  company  number  " "  item  parameters...
//   above 10000:                 " "  parameters  user  company...  (number - 10000)
//
// The first layout is told by the account letter ("A" or "N") in the second place and the blank
// after the number; the second by its last argument being a number. In the second layout the
// parameters and the company may be missing: three arguments between the blank and the number
// are parameters, user and company; two are user and company; one is the user.

#include <optional>
#include <string>
#include <vector>

namespace kv::module {

struct ModuleCommandLine {
    int layout = 0;                       // 1 or 2
    std::string accountLetter;            // "A" or "N"; "A" in the second layout, which sends none
    std::string user;
    std::string company;
    int processNumber = 0;                // as the launcher numbers it (the second layout adds 10000 back)
    std::string item;                     // " ", a menu item number or "/BUSCAR"; first layout only
    std::vector<std::string> parameters;
};

// `args` without the program's own name. Nothing when neither layout fits.
std::optional<ModuleCommandLine> ParseModuleCommandLine(const std::vector<std::string>& args);

} // namespace kv::module
