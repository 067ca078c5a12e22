#pragma once
// What the statements on an SQLite connection did to its session that a fresh open would not have:
// session PRAGMAs, a LIKE replaced by "PRAGMA case_sensitive_like", temporary objects and attached
// files. SQLite reports each of them to an authorizer while it compiles a statement, so a pooled
// connection is put back as opened without asking the database anything. Private to this folder.

#include <cstdint>

struct sqlite3;

namespace kv::connection_detail {

struct SqliteSessionChanges {
    std::uint32_t settings = 0;   // one bit per session PRAGMA that was set (see the .cpp)
    bool likeReplaced = false;
    bool keepsObjects = false;    // temporary tables, views, indexes, triggers; attached files
    // While a kept statement runs, SQLite prepares it anew only when the schema it was planned on
    // changed; the watch then refuses, so that the caller prepares a fresh statement itself (the
    // driver sizes a row by the old plan's columns before the new plan runs).
    bool refusePrepare = false;
    bool prepareRefused = false;
};

// Installs the authorizer that fills `changes` (which must outlive the connection's statements).
int watchSqliteSession(sqlite3* db, SqliteSessionChanges* changes);

// Puts the settings and the case rules back as a fresh open leaves them and clears what was
// recorded; SQLite's result code. Temporary objects are not undone: such a connection is not reused.
int resetSqliteSession(sqlite3* db, SqliteSessionChanges& changes);

} // namespace kv::connection_detail
