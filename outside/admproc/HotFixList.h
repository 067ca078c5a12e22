#pragma once
// The installation's list of installed hot fixes: a UTF-8 text file, one hot fix per line as
//
//   NUMBER | YYYY-MM-DD | DESCRIPTION
//
// Blank lines and lines starting with "#" are skipped; blanks around each field are dropped. The
// list is shown as fixed-width text (a heading, then one line per hot fix, in file order, the date
// as DD/MM/YYYY) for a monospaced memo.

#include "runtime/core/Exceptions.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv::admproc {

KV_EXCEPTION_CLASS(EHotFixList, Exception);

struct HotFix {
    std::string number;
    std::string date;   // YYYY-MM-DD as written
    std::string description;
};

// The file's name in the server's folder.
inline constexpr const char* HotFixFileName = "HotFixInstalados.txt";
// Files above this size are refused rather than read.
inline constexpr std::uintmax_t MaxHotFixFileBytes = 1 << 20;

// EHotFixList naming the line for a line without three fields, an empty number or a date that is
// not YYYY-MM-DD.
std::vector<HotFix> ParseHotFixes(std::string_view text);
// EHotFixList when the file is missing, unreadable or too large, or as ParseHotFixes.
std::vector<HotFix> ReadHotFixes(const std::filesystem::path& file);
// Lines ended by CR LF; empty for no hot fixes.
std::string HotFixText(const std::vector<HotFix>& fixes);

} // namespace kv::admproc
