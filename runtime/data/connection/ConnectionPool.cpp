/*
 * Keeps each thread's idle driver connections in a thread-local vector, oldest first. Only a
 * process-wide idle count and the limits are shared between threads. take first closes expired
 * entries, then pulls the newest match and hands it out only after resetSession succeeds and the
 * connection is back in its string's catalog. giveBack accepts a backend only from the thread that
 * opened it and only after its transaction ends; it then closes expired entries and makes room
 * under the per-key and process-wide limits. Destroying an entry's backend is what closes it.
 */
#include "runtime/data/connection/ConnectionPool.h"

#include "runtime/core/Seams.h"
#include "runtime/data/ConnectionString.h"
#include "runtime/data/connection/Backend.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace kv::connection_detail {

namespace {

using Clock = std::chrono::steady_clock;

// Counts idle entries across all threads. Every push and erase of an entry adjusts it, and it is
// the count keep compares against idleInAll.
std::atomic<int> g_idleInAll{0};
std::mutex g_limitsMutex;
PoolLimits g_limits;

// Returns a copy taken under the mutex, so each caller works with one consistent set of limits
// even if setLimits runs meanwhile.
PoolLimits currentLimits()
{
    std::lock_guard lock(g_limitsMutex);
    return g_limits;
}

struct Idle {
    DatabaseType type;
    std::string connectionString;   // may hold a password: never logged
    std::unique_ptr<Backend> backend;
    // The moment the entry was given back; closeExpired measures the idle lifetime from here.
    Clock::time_point since;

    // The pool key: the type and the connection string must both match, and the string is compared
    // as exact text.
    bool matches(DatabaseType t, const std::string& s) const { return type == t && connectionString == s; }
};

// Set once this thread's idle connections are gone; trivially destructible, so a Connection closed
// by a static object's destructor can still read it after the pool below was destroyed.
thread_local bool t_poolGone = false;

// The idle connections of one thread, oldest first. Only their own thread touches them.
class ThreadPool {
public:
    ~ThreadPool()
    {
        // Set first, so any later current() on this thread during teardown returns nullptr instead
        // of touching the destroyed pool.
        t_poolGone = true;
        // Removes this thread's share of the global count before its entries go, which keeps
        // g_idleInAll equal to the sum over live pools.
        g_idleInAll -= static_cast<int>(idle_.size());
        idle_.clear();   // closes them on their own thread
    }

    static ThreadPool* current()
    {
        if (t_poolGone)
            return nullptr;
        // Constructed on the first call on each thread and destroyed when that thread ends.
        thread_local ThreadPool pool;
        return &pool;
    }

    int size() const { return static_cast<int>(idle_.size()); }

    void closeExpired(Clock::time_point now, std::chrono::seconds lifetime)
    {
        // Each removed entry lowers the global count. With a 60 s lifetime, an entry given back at
        // t=0 expires at any now of 60 s or later.
        std::erase_if(idle_, [&](const Idle& i) {
            const bool expired = now - i.since >= lifetime;
            if (expired)
                --g_idleInAll;
            return expired;
        });
    }

    // The most recently given back connection of the key, taken out of the pool.
    std::unique_ptr<Backend> takeNewest(DatabaseType type, const std::string& connectionString)
    {
        // Scans from the back because keep appends, so the last match is the newest.
        for (auto it = idle_.rbegin(); it != idle_.rend(); ++it)
            if (it->matches(type, connectionString)) {
                auto backend = std::move(it->backend);
                // std::next(it).base() is the forward iterator for the same element. The backend
                // was moved out first, so erasing destroys only the empty entry.
                idle_.erase(std::next(it).base());
                --g_idleInAll;
                return backend;
            }
        return nullptr;
    }

    void keep(Idle entry, const PoolLimits& limits)
    {
        const auto sameKey = [&](const Idle& i) { return i.matches(entry.type, entry.connectionString); };
        // At the per-key limit, the oldest entry of this key on this thread is closed first; with
        // idlePerKey 2 and two matches, the older one goes.
        if (std::count_if(idle_.begin(), idle_.end(), sameKey) >= limits.idlePerKey)
            closeOldest(sameKey);
        // At the process limit, this thread closes its own oldest entry of any key; it cannot
        // reach other threads' entries.
        if (g_idleInAll.load() >= limits.idleInAll)
            closeOldest([](const Idle&) { return true; });
        // If the count is still at the limit, the remaining entries belong to other threads.
        // Returning destroys entry and so closes its backend. A non-positive idlePerKey keeps
        // nothing.
        if (limits.idlePerKey <= 0 || g_idleInAll.load() >= limits.idleInAll)
            return;   // other threads hold the rest: this one closes
        idle_.push_back(std::move(entry));
        ++g_idleInAll;
    }

private:
    template <class Pred>
    void closeOldest(Pred pred)
    {
        auto it = std::find_if(idle_.begin(), idle_.end(), pred);
        if (it == idle_.end())
            return;
        idle_.erase(it);
        --g_idleInAll;
    }

    std::vector<Idle> idle_;
};

// Puts a pooled connection back into its string's database; false when that cannot be done.
bool backInItsDatabase(Backend& backend, DatabaseType type, const std::string& connectionString) noexcept
{
    // Any exception from parsing the string or running the statement becomes false, so take closes
    // the connection instead of propagating the error.
    try {
        const auto statement = catalogRestoreStatement(type, connectionString);
        if (!statement)
            return false;
        if (!statement->empty())
            backend.runInternal(*statement);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::optional<std::string> catalogRestoreStatement(DatabaseType type, const std::string& connectionString)
{
    // Other types get a present but empty statement, which backInItsDatabase treats as success
    // without running anything.
    if (type != DatabaseType::MSSQL)
        return std::string();
    const auto catalog = ConnectionString::parse(connectionString).value({"Initial Catalog", "Database"});
    // A missing or empty catalog yields nullopt, so backInItsDatabase fails and the pooled
    // connection is discarded.
    if (!catalog || catalog->empty())
        return std::nullopt;
    std::string statement = "USE [";
    // Doubles each ']' inside the bracketed name: catalog a]b becomes USE [a]]b].
    for (char c : *catalog) {
        statement += c;
        if (c == ']')
            statement += ']';
    }
    return statement + "]";
}

std::unique_ptr<Backend> ConnectionPool::take(DatabaseType type, const std::string& connectionString)
{
    ThreadPool* pool = ThreadPool::current();
    if (!pool)
        return nullptr;
    // Expired entries are closed before the search, so an over-age connection is never handed out.
    pool->closeExpired(clock().steadyNow(), currentLimits().idleLifetime);
    // A candidate that fails resetSession or the catalog restore goes out of scope and closes. The
    // loop then tries the next newest until none match.
    while (auto backend = pool->takeNewest(type, connectionString))
        if (backend->resetSession() && backInItsDatabase(*backend, type, connectionString))
            return backend;
    return nullptr;
}

void ConnectionPool::giveBack(DatabaseType type, const std::string& connectionString, std::unique_ptr<Backend> backend)
{
    ThreadPool* pool = ThreadPool::current();
    // The checks short-circuit in this order, so endTransaction runs only on a backend this thread
    // opened. Returning destroys the parameter and closes the backend.
    if (!pool || !backend->openedOnThisThread() || !backend->endTransaction() || !backend->reusable())
        return;   // the backend closes here
    const PoolLimits limits = currentLimits();
    // The same instant both expires old entries and stamps the new one.
    const auto now = clock().steadyNow();
    pool->closeExpired(now, limits.idleLifetime);
    pool->keep(Idle{type, connectionString, std::move(backend), now}, limits);
}

int ConnectionPool::idleOnThisThread()
{
    ThreadPool* pool = ThreadPool::current();
    return pool ? pool->size() : 0;
}

int ConnectionPool::idleInAll() { return g_idleInAll.load(); }

void ConnectionPool::setLimits(const PoolLimits& limits)
{
    std::lock_guard lock(g_limitsMutex);
    g_limits = limits;
}

PoolLimits ConnectionPool::limits() { return currentLimits(); }

} // namespace kv::connection_detail
