#pragma once
// How one line of an ini text reads (private to runtime/ini).

#include <optional>
#include <string>
#include <string_view>

namespace kv::ini {

// "[name]" with blanks around, text after the last "]" ignored; nothing for any other line.
std::optional<std::string> sectionName(std::string_view line);

struct Entry {
    std::string name;                   // trimmed; the whole trimmed line when there is no "="
    std::optional<std::string> value;   // trimmed text after the first "="; nothing without "="
};
// Nothing for blank lines and for comments (";" first).
std::optional<Entry> parseEntry(std::string_view line);

// One pair of matching single or double quotes around a value is removed, as the profile
// functions do when they read.
std::string stripQuotes(std::string_view value);

} // namespace kv::ini
