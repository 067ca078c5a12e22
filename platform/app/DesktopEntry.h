#pragma once
// Private to platform/app: the text of a desktop entry file — its string escapes, the quoting of
// Exec, and the lines of the "[Desktop Entry]" group — with no notion of links.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::desktop {

// A string value: "\" "\n" "\r" "\t" escaped, blanks at either end as "\s"; NUL becomes a blank, so a
// value can never add a line.
std::string escapeValue(std::string_view value);
std::string unescapeValue(std::string_view value);

struct Entry {
    std::vector<std::string> lines;   // the whole file, line by line, without line ends
};

Entry parseEntry(std::string_view text);
// The raw (still escaped) value of `key` in the "[Desktop Entry]" group; the last one wins.
std::optional<std::string> rawValue(const Entry& entry, std::string_view key);
// Removes the group's lines for which `drop(key)` holds and appends `lines` at the group's end
// (the group is added when missing).
void replaceKeys(Entry& entry, bool (*drop)(std::string_view key), const std::vector<std::string>& lines);
std::string textOf(const Entry& entry);

} // namespace kv::desktop
