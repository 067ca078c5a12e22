#include "runtime/data/connection/SqliteSessionWatch.h"

#include "runtime/data/connection/SqliteCaseRules.h"
#include "runtime/text/Text.h"

#include <sqlite3.h>

#include <array>
#include <string>
#include <string_view>

namespace kv::connection_detail {

namespace {

// The session PRAGMAs a statement may set, with the value a fresh connection of this layer has.
// Other PRAGMAs either query, or write their setting into the file, where every connection sees it.
struct SessionPragma {
    std::string_view name;
    std::string_view freshValue;
};
// Bit i of SqliteSessionChanges::settings stands for entry i, so authorize and resetSqliteSession
// rely on this order, and the table must stay within 32 entries for the uint32_t.
constexpr std::array<SessionPragma, 8> kSessionPragmas{{
    {"read_uncommitted", "0"},
    {"foreign_keys", "ON"},   // the open turns it on
    {"query_only", "0"},
    {"recursive_triggers", "0"},
    {"reverse_unordered_selects", "0"},
    {"defer_foreign_keys", "0"},
    {"ignore_check_constraints", "0"},
    {"writable_schema", "0"},
}};

int authorize(void* data, int action, const char* first, const char* second, const char*, const char*)
{
    auto* changes = static_cast<SqliteSessionChanges*>(data);
    // While refusePrepare is set, every action is denied, so the whole prepare fails and
    // prepareRefused tells the caller why.
    if (changes->refusePrepare) {
        changes->prepareRefused = true;
        return SQLITE_DENY;
    }
    switch (action) {
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_ATTACH:
        changes->keepsObjects = true;
        break;
    case SQLITE_PRAGMA:
        if (!first || !second)   // a PRAGMA without a value only reads
            break;
        if (text::asciiEqualsIgnoreCase(first, "case_sensitive_like"))
            changes->likeReplaced = true;
        for (std::size_t i = 0; i < kSessionPragmas.size(); ++i)
            if (text::asciiEqualsIgnoreCase(first, kSessionPragmas[i].name))
                changes->settings |= 1u << i;
        break;
    default: break;
    }
    return SQLITE_OK;
}

} // namespace

int watchSqliteSession(sqlite3* db, SqliteSessionChanges* changes)
{
    return sqlite3_set_authorizer(db, authorize, changes);
}

int resetSqliteSession(sqlite3* db, SqliteSessionChanges& changes)
{
    int rc = SQLITE_OK;
    if (changes.likeReplaced)
        rc = registerUnicodeCaseRules(db);
    if (rc == SQLITE_OK && changes.settings != 0) {
        std::string script;
        for (std::size_t i = 0; i < kSessionPragmas.size(); ++i)
            if (changes.settings & (1u << i))
                script += "PRAGMA " + std::string(kSessionPragmas[i].name) + " = " + std::string(kSessionPragmas[i].freshValue) + ";";
        rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    }
    // The record is cleared only when every step succeeded, so a failed reset keeps it for another
    // attempt.
    if (rc == SQLITE_OK) {
        changes.settings = 0;
        changes.likeReplaced = false;
    }
    return rc;
}

} // namespace kv::connection_detail
