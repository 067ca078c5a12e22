#include "runtime/data/connection/ConflictLookup.h"

#include "runtime/data/connection/CreateTableText.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <set>
#include <vector>

namespace kv::connection_detail {

namespace {

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool sameColumnName(std::string_view a, std::string_view b) { return upperAscii(a) == upperAscii(b); }

// Walks a statement's words, skipping blanks and comments.
class Words {
public:
    explicit Words(std::string_view sql) : sql_(sql) {}

    std::string word()
    {
        skipSpace();
        std::size_t start = pos_;
        while (pos_ < sql_.size() && isWordChar(sql_[pos_]))
            ++pos_;
        return upperAscii(sql_.substr(start, pos_ - start));
    }

    // A possibly quoted, possibly qualified name; the last part of it.
    std::string name()
    {
        std::string part;
        do {
            skipSpace();
            part = namePart();
        } while (!part.empty() && pos_ < sql_.size() && sql_[pos_] == '.' && ++pos_);
        return part;
    }

private:
    static bool isWordChar(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '@' ||
               static_cast<unsigned char>(c) >= 0x80;
    }

    std::string namePart()
    {
        if (pos_ >= sql_.size())
            return {};
        const char open = sql_[pos_];
        const char close = open == '[' ? ']' : open;
        if (open == '"' || open == '[' || open == '`') {
            const auto end = sql_.find(close, pos_ + 1);
            if (end == std::string_view::npos)
                return {};
            std::string part(sql_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
            return part;
        }
        std::size_t start = pos_;
        while (pos_ < sql_.size() && isWordChar(sql_[pos_]))
            ++pos_;
        return std::string(sql_.substr(start, pos_ - start));
    }

    void skipSpace()
    {
        while (pos_ < sql_.size()) {
            if (std::isspace(static_cast<unsigned char>(sql_[pos_]))) {
                ++pos_;
            } else if (sql_.substr(pos_, 2) == "--") {
                const auto end = sql_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? sql_.size() : end + 1;
            } else if (sql_.substr(pos_, 2) == "/*") {
                const auto end = sql_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? sql_.size() : end + 2;
            } else {
                break;
            }
        }
    }

    std::string_view sql_;
    std::size_t pos_ = 0;
};

// Rows of one query with text parameters bound in order; no rows when anything fails.
std::vector<std::vector<std::string>> sqliteRows(sqlite3* db, const char* sql, std::vector<std::string> params)
{
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rows;
    }
    for (std::size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto* text = sqlite3_column_text(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

// "UNIQUE constraint failed: T.a, T.b" -> {T, {a, b}}.
std::pair<std::string, std::vector<std::string>> failedColumns(std::string_view message)
{
    std::pair<std::string, std::vector<std::string>> out;
    const auto colon = message.find(": ");
    if (colon == std::string_view::npos)
        return out;
    std::string_view rest = message.substr(colon + 2);
    while (!rest.empty()) {
        const auto comma = rest.find(", ");
        std::string_view item = rest.substr(0, comma);
        if (const auto dot = item.find('.'); dot != std::string_view::npos) {
            out.first = std::string(item.substr(0, dot));
            out.second.emplace_back(item.substr(dot + 1));
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    return out;
}

// The name a constraint of the table's CREATE text gives itself; empty for an unnamed one.
std::string namedInCreateText(sqlite3* db, const std::string& table, std::string_view kind,
                              const std::vector<std::string>& columns)
{
    const auto rows = sqliteRows(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {table});
    return rows.empty() ? std::string() : namedConstraint(rows.front()[0], kind, columns);
}

// The unique index over exactly `columns`: one made by CREATE UNIQUE INDEX (origin "c") is named;
// one behind a UNIQUE constraint (origin "u") is the constraint, whose name only the table's
// CREATE text holds (unnamed, it stays empty and the text says "UQ_<table>").
void findUniqueIndex(sqlite3* db, const std::string& table, const std::vector<std::string>& columns,
                     provider_errors::ConflictNames& names)
{
    for (const auto& index : sqliteRows(db, "SELECT name, origin FROM pragma_index_list(?) WHERE \"unique\" = 1", {table})) {
        const auto cols = sqliteRows(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", {index[0]});
        bool same = cols.size() == columns.size();
        for (std::size_t i = 0; same && i < cols.size(); ++i)
            same = sameColumnName(cols[i][0], columns[i]);
        if (same) {
            names.uniqueIndex = index[1] == "c";
            names.constraint = names.uniqueIndex ? index[0] : namedInCreateText(db, table, "UNIQUE", columns);
            return;
        }
    }
}

// A foreign-key failure names neither table nor constraint: the schema tells which tables the
// written table refers to and which refer to it. When more than one could be meant, the other
// table stays unknown rather than guessed.
void findForeignKey(sqlite3* db, provider_errors::ConflictNames& names)
{
    const auto parents = sqliteRows(db, "SELECT \"table\", \"to\", \"from\" FROM pragma_foreign_key_list(?)", {names.table});
    const auto children = sqliteRows(
        db,
        "SELECT m.name, f.\"from\" FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) f "
        "WHERE m.type = 'table' AND f.\"table\" = ? COLLATE NOCASE",
        {names.table});
    if (names.statement == "DELETE")
        names.parentSide = true;
    else if (names.statement == "UPDATE")
        names.parentSide = parents.empty() && !children.empty();
    const auto& candidates = names.parentSide ? children : parents;
    std::set<std::string> tables;
    for (const auto& row : candidates)
        tables.insert(upperAscii(row[0]));
    if (tables.size() != 1)
        return;
    const auto& row = candidates.front();
    names.otherTable = row[0];
    // The column SQL Server names: the referencing one, or the referenced one ("to" is empty when
    // the key refers to the parent's primary key, which then has the referencing column's role).
    if (candidates.size() == 1)
        names.column = !names.parentSide && row[1].empty() ? row[2] : row[1];
}

std::string field(const pg_result* result, int code)
{
    const char* value = result ? PQresultErrorField(result, code) : nullptr;
    return value ? value : "";
}

std::string lastDoubleQuoted(std::string_view text)
{
    const auto close = text.rfind('"');
    if (close == std::string_view::npos || close == 0)
        return {};
    const auto open = text.rfind('"', close - 1);
    return open == std::string_view::npos ? std::string() : std::string(text.substr(open + 1, close - open - 1));
}

} // namespace

StatementTarget statementTarget(std::string_view sql)
{
    Words words(sql);
    StatementTarget target;
    const std::string first = words.word();
    if (first == "INSERT" || first == "REPLACE") {
        Words probe = words;
        if (probe.word() == "OR") {
            probe.word();
            words = probe;
        }
        probe = words;
        if (probe.word() == "INTO")   // optional in T-SQL
            words = probe;
        target = {"INSERT", words.name()};
    } else if (first == "UPDATE") {
        Words probe = words;
        if (probe.word() == "OR") {
            probe.word();
            words = probe;
        }
        target = {"UPDATE", words.name()};
    } else if (first == "DELETE") {
        Words probe = words;
        if (probe.word() == "FROM")
            words = probe;
        target = {"DELETE", words.name()};
    }
    if (target.table.empty())
        target.kind.clear();
    return target;
}

provider_errors::ConflictNames sqliteConflictNames(sqlite3* db, int extendedCode, std::string_view message,
                                                   std::string_view sql, std::string database)
{
    provider_errors::ConflictNames names;
    names.database = std::move(database);
    const StatementTarget target = statementTarget(sql);
    names.statement = target.kind;
    names.table = target.table;
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_NOTNULL: {
        auto [table, columns] = failedColumns(message);
        if (!table.empty())
            names.table = table;
        if (!columns.empty())
            names.column = columns.front();
        if (extendedCode == SQLITE_CONSTRAINT_UNIQUE && db)
            findUniqueIndex(db, names.table, columns, names);
        else if (extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY && db)
            names.constraint = namedInCreateText(db, names.table, "PRIMARY KEY", columns);
        break;
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        if (db && !names.table.empty())
            findForeignKey(db, names);
        break;
    default: break;
    }
    return names;
}

provider_errors::ConflictNames postgresConflictNames(const pg_result* result, std::string_view sql,
                                                     std::string database, long processId)
{
    provider_errors::ConflictNames names;
    names.database = std::move(database);
    names.processId = processId;
    const StatementTarget target = statementTarget(sql);
    names.statement = target.kind;
    const std::string table = field(result, PG_DIAG_TABLE_NAME);
    names.table = table.empty() ? target.table : table;
    names.constraint = field(result, PG_DIAG_CONSTRAINT_NAME);
    names.column = field(result, PG_DIAG_COLUMN_NAME);
    if (field(result, PG_DIAG_SQLSTATE) == "23503") {
        // The error's table is always the referencing one; the referenced one is in the detail. The
        // detail's key columns belong to the written table, not to the one SQL Server names.
        const std::string detail = field(result, PG_DIAG_MESSAGE_DETAIL);
        names.parentSide = target.kind == "DELETE" || (target.kind == "UPDATE" && !sameColumnName(target.table, table));
        names.column.clear();
        if (names.parentSide) {
            names.table = target.table;
            names.otherTable = table;
        } else {
            names.otherTable = lastDoubleQuoted(detail);
        }
    }
    return names;
}

} // namespace kv::connection_detail
