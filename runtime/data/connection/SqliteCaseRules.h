#pragma once
// SQLite compares text by ASCII rules only. Every SQLite connection of this layer replaces upper(),
// lower(), LIKE (with and without ESCAPE) and the NOCASE collation with one Unicode simple case
// fold (runtime/text), so that "José" = "JOSÉ" under NOCASE and 'ñu' LIKE 'Ñ%'. Private to this
// folder. A file written this way should be checked (PRAGMA integrity_check) only through this
// layer: an outside tool sees NOCASE indexes ordered by a rule it does not know.

#include <string_view>

struct sqlite3;

namespace kv::connection_detail {

// Answers SQLite's result code (SQLITE_OK when everything was registered).
int registerUnicodeCaseRules(sqlite3* db);

// LIKE with "%" and "_" over folded code points; `escape` 0 means none.
bool likeIgnoringCase(std::string_view pattern, std::string_view text, char32_t escape);

} // namespace kv::connection_detail
