#pragma once
// Driver connections that a closed Connection gave back, kept for the next Open of the same
// connection string and database type, so that closing and reopening around every read costs
// microseconds instead of a new driver connection. Private to this folder.
//
// Qt SQL connections may only be used on the thread that opened them, so every thread keeps its
// own idle connections and only ever hands out its own; a connection closed on another thread than
// the one that opened it is closed for good. A thread's idle connections are closed when it ends
// (the main thread's before static objects go, while Qt SQL is still there).
//
// A connection is taken back only when it ends cleanly: no failure that may have broken it, any
// leftover transaction rolled back. Taking one out resets its session as a fresh open leaves it and
// proves that it still works; one that does not is closed and the next (or a new one) is used.
// Idle connections close after the idle lifetime (runtime/core's clock); expired ones are closed
// whenever their thread takes or gives back a connection. At most `idlePerKey` idle connections
// per connection string and `idleInAll` in the process wait; past that the oldest of the thread
// goes first.

#include "runtime/data/connection/DatabaseType.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace kv::connection_detail {

class Backend;

struct PoolLimits {
    int idlePerKey = 8;
    int idleInAll = 64;
    std::chrono::seconds idleLifetime{60};
};

// What puts a pooled connection back into the database its string names ("Initial Catalog" or
// "Database"), since a statement may have moved it (the status check ends with "Use master"). SQL
// Server: "USE [db]" with "]" doubled; nothing when the string names no database, so such a
// connection is not reused. The other types: an empty statement (their connections cannot move).
std::optional<std::string> catalogRestoreStatement(DatabaseType type, const std::string& connectionString);

class ConnectionPool {
public:
    // An idle connection of this thread for the key, reset and checked; nullptr when none.
    static std::unique_ptr<Backend> take(DatabaseType type, const std::string& connectionString);
    // Keeps the connection for reuse, or closes it when it cannot be reused.
    static void giveBack(DatabaseType type, const std::string& connectionString, std::unique_ptr<Backend> backend);

    static int idleOnThisThread();
    static int idleInAll();
    // Takes effect at the next take or give-back.
    static void setLimits(const PoolLimits& limits);
    static PoolLimits limits();
};

} // namespace kv::connection_detail
