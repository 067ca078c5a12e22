#pragma once
// What a stand-in program's window shows (StandInWindow.h): plain data, built without the toolkit.

#include <string>
#include <utility>
#include <vector>

namespace kv::module {

struct StandInFacts {
    std::string programFile;                                    // its own file name, e.g. "ventas.exe"
    std::string standsFor;                                      // readable, e.g. "Tablero de Control (cliente)"
    std::vector<std::string> arguments;                         // as received, passwords masked
    std::vector<std::pair<std::string, std::string>> findings;  // caption and value, in order; may be empty
};

} // namespace kv::module
