#pragma once
// Word lists of the dialect pass (DialectWords.cpp). Private to this folder.

#include <string_view>

namespace kv::sql::dialect_detail {

// Words PostgreSQL reserves that SQL Server lets a statement use as a bare name ("do" as an alias).
bool IsPostgresOnlyReserved(std::string_view upper) noexcept;
// Every word PostgreSQL reserves: a [bracketed] name equal to one stays quoted.
bool IsPostgresReserved(std::string_view upper) noexcept;

} // namespace kv::sql::dialect_detail
