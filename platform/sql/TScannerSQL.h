#pragma once
// The SQL flavour of the scanner: the statement keywords of the SQL Server dialect (recognised in
// any case, given back in upper case) and the SQL punctuation as separators. Blank, tab, line feed
// and carriage return are separators too, so every blank survives as a token.

#include "platform/sql/TScanner.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::sql {

class TScannerSQL : public TScanner {
public:
    explicit TScannerSQL(std::string source);

    static const std::vector<std::string>& Keywords();
    static std::string_view Separators();
};

// A token written back as SQL: a string between single quotes (a single quote inside a
// double-quoted string doubled, so the literal keeps its value), a hexadecimal number with "0x",
// anything else as its text.
std::string SqlText(const TToken& token);
void AppendSqlText(std::string& out, const TToken& token);

// Blank, tab, line feed or carriage return standing as a separator token.
bool IsWhitespace(const TToken& token);

} // namespace kv::sql
