/*
 * Maps DatabaseType values to and from their text names through one four-entry table, so parsing
 * and naming always agree; parsing trims blanks and ignores ASCII case.
 */
#include "runtime/data/connection/DatabaseType.h"

#include "runtime/text/Text.h"

#include <array>
#include <utility>

namespace kv {

namespace {
constexpr std::array<std::pair<DatabaseType, std::string_view>, 4> kNames{{
    {DatabaseType::MSSQL, "MSSQL"},
    {DatabaseType::PGSQL, "PGSQL"},
    {DatabaseType::SQLITE, "SQLITE"},
    {DatabaseType::ODBC, "ODBC"},
}};
} // namespace

std::optional<DatabaseType> parseDatabaseType(std::string_view text)
{
    const std::string trimmed = text::trim(text);
    for (const auto& [type, name] : kNames)
        if (text::asciiEqualsIgnoreCase(trimmed, name))
            return type;
    return std::nullopt;
}

std::string_view databaseTypeName(DatabaseType type) noexcept
{
    for (const auto& [t, name] : kNames)
        if (t == type)
            return name;
    // Reached only for a value outside the table's entries.
    return "";
}

} // namespace kv
