/*
 * Classifies one raw ini line as a section header, a key entry or neither, and removes the quotes
 * that IniFile strips when it reads a value.
 */
#include "runtime/ini/IniLine.h"

#include "runtime/text/Text.h"

namespace kv::ini {

std::optional<std::string> sectionName(std::string_view line)
{
    std::string trimmed = text::trim(line);
    if (!trimmed.starts_with('['))
        return std::nullopt;
    // rfind takes the last "]", so "[a]b]" names "a]b" and text after it is dropped; "[abc"
    // without "]" is no section.
    std::size_t close = trimmed.rfind(']');
    if (close == std::string::npos || close == 0)
        return std::nullopt;
    return text::trim(std::string_view(trimmed).substr(1, close - 1));
}

std::optional<Entry> parseEntry(std::string_view line)
{
    std::string trimmed = text::trim(line);
    if (trimmed.empty() || trimmed.starts_with(';'))
        return std::nullopt;
    // Only the first "=" splits, so "k=a=b" gives name "k" and value "a=b".
    std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos)
        return Entry{std::move(trimmed), std::nullopt};
    std::string_view view(trimmed);
    return Entry{text::trim(view.substr(0, equals)), text::trim(view.substr(equals + 1))};
}

std::string stripQuotes(std::string_view value)
{
    // Quotes must match: "\"x'" and a lone "\"" come back as they are, and "\"\"x\"\"" loses only
    // its outer pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
}

} // namespace kv::ini
