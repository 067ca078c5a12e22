#pragma once
// Who may open an SQLite database file. Connections make a missing file owner-only (0600) before
// the driver opens it (SQLite's own default is 0644 under the usual umask, and its journals copy
// the database file's mode); a database that holds secrets is checked with this before it is opened.

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The file an SQLite connection string names, when it exists and its group or others have any
// access to it or another account (neither this process's nor root) owns it; nothing otherwise (no such file yet, a database in memory, a URI). Raises as
// ConnectionString::parse does for a malformed string.
std::optional<std::string> SqliteFileOpenToOthers(std::string_view connectionString);

} // namespace kv
