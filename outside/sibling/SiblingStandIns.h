#pragma once
// The suite's other programs that the launcher and its indicator panel start, as kvprograma stands
// in for them: known by the file name it was started as (folder and extension left out, case
// ignored), each with a readable name and the places of its arguments that hold a password.

#include "outside/module/StandInFacts.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sibling {

struct SiblingStandIn {
    std::string_view name;                    // the file name without extension, e.g. "kvlive"
    std::string_view standsFor;               // e.g. "Brumo Live"
    std::vector<std::size_t> passwordPlaces;  // counted from 1
};

// The sibling started as `programFile` (a path or a file name); an unknown name gets a readable
// name that says so and no password places beyond the platform's parameter 6.
const SiblingStandIn& SiblingNamed(std::string_view programFile);

// What the window shows for the sibling started as `programFile` with `args`.
module::StandInFacts SiblingWindowFacts(std::string_view programFile, const std::vector<std::string>& args);

// The same as "key=value" lines for KOVEX_SIBLING_REPORT: program=, stands-for=, then arg.N= for
// each argument as shown (masked), one line each.
std::string SiblingReportText(const module::StandInFacts& facts);

} // namespace kv::sibling
