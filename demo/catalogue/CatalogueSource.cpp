/*
 * Turns the tab-separated catalogue source into entries and then into the catalogue recordset.
 * ParseCatalogueSource walks the text one physical line at a time and splits each kept line with
 * cells. It converts the numeric columns through number and optionalNumber, and reports every
 * problem through bad as an EParserError tagged with the line number. After all lines it requires
 * codes to be unique and both fallback codes 0 and 1000 to be present. BuildCatalogue declares the
 * eight fields in source column order and loads one row per entry, turning empty text and absent
 * numbers into Null.
 */
#include "demo/catalogue/CatalogueSource.h"

#include "runtime/core/Exceptions.h"
#include "runtime/delphi/Delphi.h"

#include <set>

namespace kv::demo {

namespace {

// A row must split into exactly this many cells, i.e. carry seven tabs.
constexpr std::size_t kColumns = 8;

// Every parse error message begins "line N: ", and the tests compare these messages whole.
[[noreturn]] void bad(std::size_t line, std::string_view why)
{
    throw EParserError(Format("line %d: %s", {static_cast<std::int64_t>(line), why}));
}

// Splits at every tab and keeps empty cells: n tabs give n+1 cells, so "a\t\tb" yields "a", "",
// "b", and a trailing tab yields a trailing empty cell.
std::vector<std::string_view> cells(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
        out.push_back(line.substr(start, tab - start));
    out.push_back(line.substr(start));
    return out;
}

std::int32_t number(std::string_view cell, std::size_t line, std::string_view column)
{
    try {
        return StrToInt(cell);
    } catch (const EConvertError&) {
        bad(line, Format("%s '%s' is not a number", {column, cell}));
    }
}

// An empty cell means the value is absent, not zero; a non-empty cell must still parse as a
// number.
std::optional<std::int32_t> optionalNumber(std::string_view cell, std::size_t line, std::string_view column)
{
    if (cell.empty()) return std::nullopt;
    return number(cell, line, column);
}

// Empty text is stored as Null, not as an empty string.
Variant textOrNull(const std::string& text)
{
    return text.empty() ? Variant::null() : Variant(text);
}

Variant numberOrNull(const std::optional<std::int32_t>& value)
{
    return value ? Variant(*value) : Variant::null();
}

} // namespace

std::vector<CatalogueEntry> ParseCatalogueSource(std::string_view source)
{
    std::vector<CatalogueEntry> entries;
    std::set<std::int32_t> codes;
    std::size_t lineNumber = 0;
    // lineNumber counts skipped lines too, so messages point at the physical line of the file.
    while (!source.empty()) {
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        // With no newline left, end is npos: the line is the rest of the text and the whole source
        // is consumed, which ends the loop.
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        ++lineNumber;
        // Strips the carriage return of CRLF line endings, so Windows-edited sources give the same
        // cells.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The heading is recognised by its "code" first cell followed by a tab.
        if (line.empty() || line.front() == '#' || line.starts_with("code\t")) continue;
        const std::vector<std::string_view> c = cells(line);
        if (c.size() != kColumns)
            bad(lineNumber, Format("%d columns, %d expected", {static_cast<std::int64_t>(c.size()),
                                                              static_cast<std::int64_t>(kColumns)}));
        CatalogueEntry e;
        e.code = number(c[0], lineNumber, "code");
        // insert's second is false when the code was already seen.
        if (!codes.insert(e.code).second) bad(lineNumber, Format("code %d is repeated", {e.code}));
        e.title = c[1];
        e.message = c[2];
        e.helpName = c[3];
        e.helpContext = optionalNumber(c[4], lineNumber, "help context");
        e.buttons = optionalNumber(c[5], lineNumber, "buttons");
        e.errorType = optionalNumber(c[6], lineNumber, "error type");
        e.event = c[7];
        if (e.event.size() > 1) bad(lineNumber, "the event is one character");
        entries.push_back(std::move(e));
    }
    for (std::int32_t fallback : {0, 1000})
        if (!codes.contains(fallback)) bad(lineNumber, Format("the fallback code %d is missing", {fallback}));
    return entries;
}

RecordsetRef BuildCatalogue(const std::vector<CatalogueEntry>& entries)
{
    auto rs = Recordset::Create();
    // ErrorCode is the key and the only field that cannot be Null.
    rs->Fields().Append("ErrorCode", adInteger, 0, adFldUpdatable | adFldKeyColumn);
    for (const char* text : {"Title", "Message", "HelpName"})
        rs->Fields().Append(text, adVarWChar, 0, adFldUpdatable | adFldIsNullable);
    for (const char* integer : {"HelpContext", "Buttons", "ErrorType"})
        rs->Fields().Append(integer, adInteger, 0, adFldUpdatable | adFldIsNullable);
    rs->Fields().Append("Evento", adVarWChar, 1, adFldUpdatable | adFldIsNullable);
    rs->Open();
    // Values follow the Append order above, which the recordset's field positions depend on.
    for (const CatalogueEntry& e : entries)
        rs->LoadRow({Variant(e.code), textOrNull(e.title), textOrNull(e.message), textOrNull(e.helpName),
                     numberOrNull(e.helpContext), numberOrNull(e.buttons), numberOrNull(e.errorType),
                     textOrNull(e.event)});
    return rs;
}

} // namespace kv::demo
