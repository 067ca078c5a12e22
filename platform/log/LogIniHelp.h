#pragma once
// The text of the Log.Ini help block (LogIniHelp.cpp); private to this folder.

#include <cstddef>
#include <string_view>

namespace kv::logini {

// The inside of one framed line each; the frames and the padding are added by HelpBlock().
extern const std::string_view helpIntroduction[];
extern const std::size_t helpIntroductionCount;

// One row of the level table: the kinds sharing a bit, and its value.
struct HelpRow {
    std::string_view names;
    int value;
};
extern const HelpRow helpLevelRows[];
extern const std::size_t helpLevelRowCount;

extern const std::string_view helpUsage[];
extern const std::size_t helpUsageCount;

} // namespace kv::logini
