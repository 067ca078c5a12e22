/*
 * Builds the shortcut table from rows given in code or from a tab-separated file, and checks every
 * row of either source in ShortcutTable::add, logging each refused row with its reason. Load reads
 * the file line by line, strips a trailing CR, skips blank and '#' lines, splits each line on tabs
 * and parses the number before it hands the row to add. Accepted rows keep their order, and a
 * number that is already taken refuses the later row. InstallationShortcutTable finds the file
 * through the platform system folder and returns an empty table when that lookup fails.
 */
#include "platform/postupdate/PostUpdate.h"

#include "platform/log/TLogFile.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>

namespace kv {

namespace {

// A file larger than this (1 MiB) is refused whole and gives an empty table, not a partial one.
constexpr std::uintmax_t maxTableBytes = 1024 * 1024;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte letter such as
// "ó" counts once; the name limits are in characters, not bytes.
std::size_t characters(std::string_view utf8)
{
    std::size_t count = 0;
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    return count;
}

// Splits on every tab with no trimming: "a\tb\t" gives three fields, the last one empty, which
// then fails as a number.
std::vector<std::string> fieldsOf(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

void logBadRow(const std::string& where, const std::string& why)
{
    LogFile().WriteLog(ltError, "ShortcutTargets: fila descartada (" + why + "): " + text::singleLine(where));
}

} // namespace

bool ShortcutTable::add(const ShortcutTarget& row, std::string& why)
{
    const std::size_t oldLength = characters(row.oldName);
    const std::size_t newLength = characters(row.newName);
    // The checks run in this order and only the first failing one is reported. The duplicate check
    // looks only at rows already accepted, so the first row with a number wins.
    if (oldLength < 10 || oldLength > 40)
        why = "nombre anterior de " + std::to_string(oldLength) + " caracteres";
    else if (newLength < 13 || newLength > 17 || !row.newName.ends_with(".exe"))
        why = "nombre nuevo inválido";
    else if (row.number < 1004 || row.number > 2290)
        why = "número fuera de 1004-2290";
    else if (std::any_of(rows_.begin(), rows_.end(), [&](const auto& r) { return r.number == row.number; }))
        why = "número repetido";
    else {
        rows_.push_back(row);
        return true;
    }
    return false;
}

ShortcutTable ShortcutTable::FromRows(const std::vector<ShortcutTarget>& rows)
{
    ShortcutTable table;
    for (const auto& row : rows) {
        std::string why;
        if (!table.add(row, why))
            logBadRow(row.oldName, why);
    }
    return table;
}

ShortcutTable ShortcutTable::Load(const std::filesystem::path& file)
{
    ShortcutTable table;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Any error getting the size, such as a missing file, gives an empty table without a log line.
    if (ec)
        return table;
    if (size > maxTableBytes) {
        logBadRow(file.string(), "archivo mayor de 1 MiB");
        return table;
    }
    std::ifstream in(file, std::ios::binary);
    std::string line;
    int lineNumber = 0;
    // lineNumber counts every line, blank and comment lines too, so the logged position matches
    // the file's line.
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.ends_with('\r'))
            line.pop_back();
        if (text::trim(line).empty() || line.starts_with('#'))
            continue;
        const std::string where = file.filename().string() + ":" + std::to_string(lineNumber);
        const auto fields = fieldsOf(line);
        ShortcutTarget row;
        std::string why;
        if (fields.size() != 3) {
            logBadRow(where, "se esperan tres campos");
            continue;
        }
        row.oldName = fields[0];
        row.newName = fields[1];
        // The whole field must be an int: "18x" stops before the end, and "" or " 18" fail
        // outright, so both cases are logged as an invalid number.
        const auto [end, error] = std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), row.number);
        if (error != std::errc() || end != fields[2].data() + fields[2].size())
            logBadRow(where, "número inválido");
        else if (!table.add(row, why))
            logBadRow(where, why);
    }
    return table;
}

ShortcutTable InstallationShortcutTable(const std::string& Key)
{
    try {
        const std::string folder = PlatformSystemFolder(Key);
        // An empty folder name gives an empty table instead of a path relative to the current
        // folder.
        if (folder.empty())
            return {};
        return ShortcutTable::Load(std::filesystem::path(folder) / ShortcutTableFileName);
    } catch (const std::exception& error) {
        LogFile().WriteException(ltError, "ShortcutTargets: sin carpeta del sistema para " + Key, error);
        return {};
    }
}

} // namespace kv
