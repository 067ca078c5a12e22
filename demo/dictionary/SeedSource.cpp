/*
 * Turns the seed text into SeedTable values, checking each table and column against the dictionary
 * schema as it reads. ParseSeed walks the text one line at a time and keeps the current table
 * definition and the column definitions resolved from its header. A "[Name]" line opens a table,
 * the next data line is its header, and each later line is a row whose cells valueOf converts.
 * Each error is raised through failAt, so the message names the source line.
 */
#include "demo/dictionary/SeedSource.h"

#include "server/schema/DictionarySchema.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <charconv>

namespace kv::demo {

namespace {

[[noreturn]] void failAt(int line, const std::string& message)
{
    throw Exception("Línea " + std::to_string(line) + " de la fuente del diccionario: " + message);
}

// Splits at every bar and trims each piece: n bars give n+1 cells, so "a||b" yields three cells
// with an empty middle, and a line with no bar is a single cell.
std::vector<std::string> cellsOf(std::string_view line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = line.find('|', start);
        cells.push_back(text::trim(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
        if (bar == std::string_view::npos)
            return cells;
        start = bar + 1;
    }
}

// The whole cell must be consumed: "12" and "-3" pass, while "12x", "+3", an empty cell and a
// number beyond long long all fail.
bool isWholeNumber(const std::string& cell)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return error == std::errc() && end == cell.data() + cell.size();
}

SeedValue valueOf(const std::string& cell, const schema::ColumnDef& column, int line)
{
    // NULL, '' and cifrar(...) are recognised before the integer check, so an integer column still
    // accepts a null or an enciphered value.
    if (cell == "NULL")
        return {SeedValue::Kind::Null, {}};
    if (cell == "''")
        return {SeedValue::Kind::Text, {}};
    if (cell.starts_with("cifrar(") && cell.ends_with(")"))
        return {SeedValue::Kind::Cipher, cell.substr(7, cell.size() - 8)};
    if (column.kind == schema::ColumnKind::Integer && !isWholeNumber(cell))
        failAt(line, "la columna " + std::string(column.name) + " espera un número entero y tiene \"" + cell + "\".");
    return {SeedValue::Kind::Text, cell};
}

} // namespace

std::vector<SeedTable> ParseSeed(std::string_view source)
{
    std::vector<SeedTable> tables;
    const schema::TableDef* current = nullptr;
    std::vector<const schema::ColumnDef*> columns;
    int number = 0;
    std::size_t start = 0;
    // The test uses <= so that a last line without a newline is still read; for "a\nb", the second
    // pass finds no newline, end becomes 3, and start becomes 4, which stops the loop.
    while (start <= source.size()) {
        const std::size_t end = std::min(source.find('\n', start), source.size());
        const std::string line = text::trim(source.substr(start, end - start));
        start = end + 1;
        // Blank and comment lines are counted too, so reported numbers match the source as
        // written.
        ++number;
        if (line.empty() || line.starts_with("#"))
            continue;
        if (line.starts_with("[")) {
            if (!line.ends_with("]"))
                failAt(number, "falta \"]\" en \"" + line + "\".");
            const std::string name = text::trim(std::string_view(line).substr(1, line.size() - 2));
            current = schema::FindTable(name);
            if (!current)
                failAt(number, "el diccionario no tiene la tabla " + name + ".");
            // The table is stored under the schema's spelling, not the spelling written in the
            // source.
            tables.push_back({std::string(current->name), {}, {}});
            // Emptying the columns makes the next data line this table's header.
            columns.clear();
            continue;
        }
        if (!current)
            failAt(number, "una fila antes de la primera tabla.");
        const std::vector<std::string> cells = cellsOf(line);
        SeedTable& table = tables.back();
        if (columns.empty()) {
            for (const std::string& cell : cells) {
                const schema::ColumnDef* c = current->findColumn(cell);
                if (!c)
                    failAt(number, "la tabla " + table.name + " no tiene la columna " + cell + ".");
                columns.push_back(c);
                table.columns.emplace_back(c->name);
            }
            continue;
        }
        // Each row must have exactly as many cells as the header names.
        if (cells.size() != columns.size())
            failAt(number, "la fila tiene " + std::to_string(cells.size()) + " valores y la tabla " + table.name +
                               " declara " + std::to_string(columns.size()) + " columnas.");
        std::vector<SeedValue> row;
        for (std::size_t i = 0; i < cells.size(); ++i)
            row.push_back(valueOf(cells[i], *columns[i], number));
        table.rows.push_back(std::move(row));
    }
    return tables;
}

} // namespace kv::demo
