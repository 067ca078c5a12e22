#pragma once
// What the sample module program found, written for whoever started it (the road test, the demo):
// "key=value" lines, values on one line (CR, LF and NUL become blanks), in this order:
//
//   arg.1=...            each argument as it arrived, numbered from 1; a password masked as
//                        ShownArguments masks it
//   cwd=...              the working folder
//   layout=1|2|none      the command line's layout
//   account=, user=, company=, process=, item=, parameters= (parameters joined by "|")
//   session=live|none    whether the live session took the program in
//   message=...          the log-on server's word, or the failure's text
//   descriptor=masked    "present" or "missing": the descriptor itself is never written
//   companies=...        the session server's answer: "count: value|value|..."

#include "outside/module/ModuleCommandLine.h"
#include "outside/module/StandInFacts.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv::module {

struct SessionAnswer {
    bool live = false;
    std::string message;
    bool descriptor = false;
    std::string companies;
};

std::string ReportText(const std::vector<std::string>& args, const std::string& workingFolder,
                       const std::optional<ModuleCommandLine>& line, const SessionAnswer& session);

// What the module program's window shows: its file name, its arguments (a password masked, as
// ShownArguments does), what it read from them, and the session it found or the reason it found
// none, with the user's companies.
StandInFacts ModuleWindowFacts(const std::string& programFile, const std::vector<std::string>& args,
                               const std::optional<ModuleCommandLine>& line, const SessionAnswer& session);

// Replaces `file` whole (temporary file and rename), readable by the owner only. False on failure.
bool WriteReport(const std::filesystem::path& file, const std::string& text);

} // namespace kv::module
