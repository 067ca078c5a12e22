#include "runtime/ini/IniFile.h"

#include "runtime/delphi/Delphi.h"
#include "runtime/ini/IniLine.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <utility>

namespace kv {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return text::equalsIgnoreCase(a, b);
}

// Names given by a caller are matched as the profile functions match them: trimmed, no line breaks.
std::string cleanName(std::string_view name)
{
    return text::trim(text::singleLine(name));
}

bool isBlank(std::string_view line)
{
    return text::trim(line).empty();
}

} // namespace

IniDocument IniDocument::parse(std::string_view content)
{
    // Editors that add a mark to a file that already had one leave several; each would otherwise
    // hide the first section behind it.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (content.starts_with(bom))
        content.remove_prefix(bom.size());

    IniDocument doc;
    std::vector<std::string>* target = &doc.preamble_;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        std::string_view line = content.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? content.size() : end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (auto name = ini::sectionName(line)) {
            doc.sections_.push_back(Section{std::move(*name), std::string(line), {}});
            target = &doc.sections_.back().lines;
        } else {
            target->emplace_back(line);
        }
    }
    return doc;
}

std::string IniDocument::serialize() const
{
    std::string out;
    auto put = [&out](const std::string& line) {
        out += line;
        out += "\r\n";
    };
    std::for_each(preamble_.begin(), preamble_.end(), put);
    for (const Section& section : sections_) {
        put(section.header);
        std::for_each(section.lines.begin(), section.lines.end(), put);
    }
    return out;
}

// Later sections of the same name are kept in the text but never read, as the profile functions do.
const IniDocument::Section* IniDocument::findSection(std::string_view name) const
{
    std::string wanted = cleanName(name);
    for (const Section& section : sections_)
        if (sameName(section.name, wanted))
            return &section;
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(std::string_view name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

std::vector<std::string> IniDocument::sections() const
{
    std::vector<std::string> names;
    for (const Section& section : sections_) {
        bool seen = std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return sameName(n, section.name); });
        if (!seen)
            names.push_back(section.name);
    }
    return names;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const
{
    std::vector<std::string> names;
    const Section* found = findSection(section);
    if (!found)
        return names;
    for (const std::string& line : found->lines) {
        auto entry = ini::parseEntry(line);
        if (!entry)
            continue;
        bool seen = std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return sameName(n, entry->name); });
        if (!seen)
            names.push_back(entry->name);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> IniDocument::sectionValues(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> values;
    if (const Section* found = findSection(section)) {
        for (const std::string& line : found->lines)
            if (auto entry = ini::parseEntry(line))
                values.emplace_back(entry->name, entry->value.value_or(std::string()));
    }
    return values;
}

bool IniDocument::sectionExists(std::string_view section) const
{
    return findSection(section) != nullptr;
}

bool IniDocument::valueExists(std::string_view section, std::string_view key) const
{
    return value(section, key).has_value();
}

// The first line of the key that has an "=" gives the value; a bare name has none.
std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const Section* found = findSection(section);
    if (!found)
        return std::nullopt;
    std::string wanted = cleanName(key);
    for (const std::string& line : found->lines) {
        auto entry = ini::parseEntry(line);
        if (entry && entry->value && sameName(entry->name, wanted))
            return entry->value;
    }
    return std::nullopt;
}

std::string IniDocument::readString(std::string_view section, std::string_view key, std::string_view def) const
{
    auto found = value(section, key);
    return found ? *found : std::string(def);
}

int IniDocument::readInteger(std::string_view section, std::string_view key, int def) const
{
    auto found = value(section, key);
    return found ? StrToIntDef(*found, def) : def;
}

bool IniDocument::readBool(std::string_view section, std::string_view key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniDocument::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string wantedSection = cleanName(section);
    const std::string keyName = cleanName(key);
    const std::string text = text::singleLine(value);

    Section* target = findSection(wantedSection);
    if (!target) {
        // A blank line before a new section, as the profile functions leave the file.
        std::vector<std::string>& last = sections_.empty() ? preamble_ : sections_.back().lines;
        bool documentEmpty = preamble_.empty() && sections_.empty();
        if (!documentEmpty && (last.empty() || !isBlank(last.back())))
            last.emplace_back();
        sections_.push_back(Section{wantedSection, "[" + wantedSection + "]", {}});
        target = &sections_.back();
    }

    for (std::string& line : target->lines) {
        auto entry = ini::parseEntry(line);
        if (entry && entry->value && sameName(entry->name, keyName)) {
            line = entry->name + "=" + text;   // the name keeps the spelling it has in the file
            return;
        }
    }
    // A new key goes after the section's last line that is not blank, so blank lines stay separators.
    auto lastFilled = std::find_if(target->lines.rbegin(), target->lines.rend(),
                                   [](const std::string& line) { return !isBlank(line); });
    target->lines.insert(lastFilled.base(), keyName + "=" + text);
}

void IniDocument::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

// Every line of the key in the section that reads see goes, so the key reads as missing afterwards.
void IniDocument::deleteKey(std::string_view section, std::string_view key)
{
    Section* target = findSection(section);
    if (!target)
        return;
    std::string wanted = cleanName(key);
    std::erase_if(target->lines, [&](const std::string& line) {
        auto entry = ini::parseEntry(line);
        return entry && entry->value && sameName(entry->name, wanted);
    });
}

// Every section of the name goes, so that the section no longer exists afterwards.
void IniDocument::eraseSection(std::string_view section)
{
    std::string wanted = cleanName(section);
    std::erase_if(sections_, [&](const Section& s) { return sameName(s.name, wanted); });
}

} // namespace kv
