#pragma once
// Log.Ini, the settings file every logger of the machine reads: where it lives, the text written
// when it is created (a framed help block, then a [GLOBAL] section with every key at its default),
// and the repair of a file that lost one of the two.

#include "runtime/ini/IniFile.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::logini {

// The common data folder followed by "Log.Ini"; empty when that folder cannot be had.
std::filesystem::path Location();

// Lines of 75 characters framed by asterisks, the section [LogFileHelp] on the second; CR LF ends.
std::string HelpBlock();
// "[GLOBAL]" and one "key=value" line per setting; `logFolder` is the value of the log folder.
std::string DefaultBlock(std::string_view logFolder);

// Creates the file when missing, repairs it when [GLOBAL] or [LogFileHelp] is missing, and answers
// its content as it is on disk afterwards. Failures are not reported: an empty document comes back
// when the file cannot be read.
IniDocument Prepare(const std::filesystem::path& iniFile);

} // namespace kv::logini
