/*
 * Reads and edits desktop-entry text kept as a list of lines. parseEntry splits the text and
 * textOf joins it back, so lines outside the main "[Desktop Entry]" group pass through untouched.
 * rawValue reads one key of that group, and replaceKeys drops keys chosen by a predicate and
 * appends new lines within it. escapeValue and unescapeValue convert values between plain text and
 * the backslash form.
 */
#include "platform/app/DesktopEntry.h"

namespace kv::desktop {

namespace {

constexpr std::string_view mainGroup = "[Desktop Entry]";

bool isGroupHeader(std::string_view line)
{
    // Any line starting with '[' ends the previous group.
    return !line.empty() && line.front() == '[';
}

// The key of a "key=value" line with the blanks around it dropped; "" for other lines.
std::string_view keyOf(std::string_view line)
{
    const std::size_t equals = line.find('=');
    // A comment line has no key even if it holds '='.
    if (equals == std::string_view::npos || line.starts_with('#'))
        return {};
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.remove_suffix(1);
    return key;
}

std::string_view valueOf(std::string_view line)
{
    // Callers use this only on lines whose key matched, so '=' is present; blanks after it are
    // dropped and trailing blanks kept.
    std::string_view value = line.substr(line.find('=') + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    return value;
}

// [first, end) of the main group's lines (after its header); first == lines.size() when absent.
std::pair<std::size_t, std::size_t> mainGroupRange(const Entry& entry)
{
    std::size_t i = 0;
    // The header must match exactly, with no blanks around it.
    while (i < entry.lines.size() && entry.lines[i] != mainGroup)
        ++i;
    if (i == entry.lines.size())
        return {i, i};
    std::size_t end = i + 1;
    while (end < entry.lines.size() && !isGroupHeader(entry.lines[end]))
        ++end;
    return {i + 1, end};
}

} // namespace

std::string escapeValue(std::string_view value)
{
    // Only leading and trailing spaces are escaped; for example "  a b " becomes "\s\sa b\s".
    std::size_t lead = 0;
    while (lead < value.size() && value[lead] == ' ')
        ++lead;
    std::size_t trail = value.size();
    while (trail > lead && value[trail - 1] == ' ')
        --trail;
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += ' '; break;
        case ' ': out += (i < lead || i >= trail) ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescapeValue(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        // An unknown escape is kept whole, so "\x" stays "\x".
        default: out += '\\'; out += value[i];
        }
    }
    return out;
}

Entry parseEntry(std::string_view text)
{
    Entry entry;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A text ending in '\n' gives no extra empty line, because the loop stops at the end;
        // "a\n" gives one line "a", and empty text gives none.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        entry.lines.emplace_back(line);
        start = end + 1;
    }
    return entry;
}

std::optional<std::string> rawValue(const Entry& entry, std::string_view key)
{
    const auto [first, end] = mainGroupRange(entry);
    std::optional<std::string> found;
    // When a key repeats, the last occurrence wins.
    for (std::size_t i = first; i < end; ++i)
        if (keyOf(entry.lines[i]) == key)
            found = std::string(valueOf(entry.lines[i]));
    return found;
}

void replaceKeys(Entry& entry, bool (*drop)(std::string_view key), const std::vector<std::string>& lines)
{
    auto [first, end] = mainGroupRange(entry);
    // Without a main group, a header is inserted at the top, and the group is the empty range
    // right after it.
    if (first == entry.lines.size()) {
        entry.lines.insert(entry.lines.begin(), std::string(mainGroup));
        first = end = 1;
    }
    std::vector<std::string> kept(entry.lines.begin(), entry.lines.begin() + static_cast<std::ptrdiff_t>(first));
    for (std::size_t i = first; i < end; ++i)
        if (!drop(keyOf(entry.lines[i])))
            kept.push_back(entry.lines[i]);
    // Blank lines that closed the group stay after the new keys.
    std::size_t blanks = 0;
    // For example, kept keys followed by two blank lines get the new lines before those two
    // blanks.
    while (kept.size() > first && kept.back().empty()) {
        kept.pop_back();
        ++blanks;
    }
    kept.insert(kept.end(), lines.begin(), lines.end());
    kept.insert(kept.end(), blanks, std::string());
    // Lines after the group, including later groups, follow unchanged.
    kept.insert(kept.end(), entry.lines.begin() + static_cast<std::ptrdiff_t>(end), entry.lines.end());
    entry.lines = std::move(kept);
}

std::string textOf(const Entry& entry)
{
    std::string text;
    for (const auto& line : entry.lines) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace kv::desktop
