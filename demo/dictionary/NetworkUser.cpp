/*
 * Appends one password-less network account to already parsed seed tables. It finds the Usuario
 * and Permiso tables and their columns by exact spelling, which is how ParseSeed stores them. It
 * then gives the account the next id above the largest one in the seed and writes a user row and a
 * permission row that share that id.
 */
#include "demo/dictionary/NetworkUser.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <map>
#include <string>

namespace kv::demo {
namespace {

constexpr const char* Domain = "1";    // CENTRAL
constexpr const char* Company = "2";   // Distribuidora Pacífico S.A.
constexpr const char* Role = "2";      // Contador

// Linear search by exact name; a missing table throws kv::Exception instead of yielding null, so
// callers can hold a reference.
SeedTable& Table(std::vector<SeedTable>& tables, std::string_view name)
{
    const auto found = std::find_if(tables.begin(), tables.end(), [&](const SeedTable& t) { return t.name == name; });
    if (found == tables.end()) throw Exception("La fuente del diccionario no tiene la tabla " + std::string(name) + ".");
    return *found;
}

// The index found here addresses cells directly, because each row keeps its cells in the order of
// the table's columns.
std::size_t Column(const SeedTable& table, std::string_view name)
{
    const auto found = std::find(table.columns.begin(), table.columns.end(), name);
    if (found == table.columns.end())
        throw Exception("La tabla " + table.name + " no tiene la columna " + std::string(name) + ".");
    return static_cast<std::size_t>(found - table.columns.begin());
}

// A row with the given cells; every other column null.
void AddRow(SeedTable& table, const std::map<std::string, std::string>& cells)
{
    // Every cell starts Null, and only the listed columns become Text; an unknown column name
    // throws before the row is pushed.
    std::vector<SeedValue> row(table.columns.size(), SeedValue{SeedValue::Kind::Null, {}});
    for (const auto& [column, value] : cells) row[Column(table, column)] = SeedValue{SeedValue::Kind::Text, value};
    table.rows.push_back(std::move(row));
}

} // namespace

void AddNetworkUser(std::vector<SeedTable>& tables, std::string_view account)
{
    // A name made only of spaces counts as empty too.
    if (text::trim(account).empty()) throw Exception("El usuario de red no tiene nombre.");
    SeedTable& users = Table(tables, "Usuario");
    const std::size_t idAt = Column(users, "IdUsuario"), nameAt = Column(users, "NombreUsuario");
    // The new id is one above the largest existing id, not one above the row count: ids 1, 2 and 5
    // give 6, and an empty table gives 1.
    long long lastId = 0;
    for (const auto& row : users.rows) {
        // Both sides are upper-cased, so "ana" clashes with a seeded "ANA".
        if (text::asciiUpper(row[nameAt].text) == text::asciiUpper(account))
            throw Exception("El usuario " + std::string(account) + " ya está en el diccionario.");
        lastId = std::max(lastId, std::stoll(row[idAt].text));
    }
    const std::string id = std::to_string(lastId + 1);
    AddRow(users, {{"IdUsuario", id}, {"NombreUsuario", std::string(account)}, {"NombreCompleto", std::string(account)},
                   {"ConsultaSimple", "N"}, {"UsuarioDeRed", "S"}, {"IdDominioCuenta", Domain}});
    // The permission ties the new id to the fixed company and role above.
    AddRow(Table(tables, "Permiso"), {{"IdUsuario", id}, {"IdEmpresa", Company}, {"IdRol", Role}});
}

} // namespace kv::demo
