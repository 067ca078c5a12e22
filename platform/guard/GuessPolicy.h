#pragma once
// How fast passwords may be guessed from one place: the one policy of every daemon that takes
// passwords.
//
// A source is where sign-ons come from, as the transport proves it (SignOnSource.h): a local
// account, or a remote address. Failures count against the source that makes them, whatever user
// name they give, and never against a user: a source is never held back for failures it did not
// make. A source's first few failures are free; the failure that uses them up opens a back-off
// window, during which its sign-ons are answered as a wrong password without checking anything,
// and each failure checked after a window opens the next one, twice as long, up to the longest.
// Once it has failures, a source's sign-ons are checked one at a time past its free failures, so
// sending many at once gains nothing over waiting for each answer. A source without failures needs
// no entry and is checked at once, any number of sign-ons in parallel.
//
// A right password forgets nothing (a guesser with an account of its own could otherwise buy fresh
// free failures with it); failures are forgotten only after a quiet time so long that waiting it
// out never buys more guesses than the longest window allows (QuietTime). Sources with failures are
// bounded (GuessLimits::maxSources); the one held back least lately makes room: that only gives
// back its free failures, and only to a source that has failed itself.
//
// Nothing waits and nothing is logged: time is the process clock's (kv::clock()), and a failure
// answers the window it opened for the daemon's own log line. Thread-safe.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kv::guard {

struct GuessLimits {
    int freeFailures = 5;                               // failures of a source before its first window
    std::chrono::milliseconds firstWindow{1000};        // doubles with each failure checked after it
    std::chrono::milliseconds longestWindow{300000};
    std::size_t maxSources = 16384;                     // sources with failures followed at once
};

// A back-off window a failure opened, for the daemon's log.
struct GuessWindow {
    std::chrono::milliseconds length{};
};

class GuessPolicy {
public:
    // The shortest quiet time after which a source's failures are forgotten.
    static constexpr std::chrono::hours FailuresKeptAtLeast{24};
    // Bytes of a source kept (a longer one shares its first bytes' entry).
    static constexpr std::size_t MaxSourceBytes = 128;

    // The quiet time that forgets a source's failures under `limits`: at least a day, and at least
    // as long as the longest window takes to allow as many guesses as a fresh start gives (its free
    // failures and one per growing window).
    static std::chrono::steady_clock::duration QuietTime(const GuessLimits& limits);

    // One sign-on, from its start to its outcome. An attempt that ends without one (an exception)
    // counts nothing.
    class Attempt {
    public:
        Attempt(Attempt&& other) noexcept;
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        Attempt& operator=(Attempt&&) = delete;
        ~Attempt();

        // False while the source is held back: answer a wrong password without checking it.
        bool Allowed() const noexcept { return allowed_; }
        // A wrong password or an unknown name; answers the window this failure opened, if any, so
        // the daemon logs each window once.
        std::optional<GuessWindow> Failed();
        // The password was right: the check is over; the source's failures stay as they are.
        void Succeeded();

    private:
        friend class GuessPolicy;
        Attempt(GuessPolicy* owner, std::string source, const GuessLimits& limits);
        GuessPolicy* owner_;   // null once the outcome is told, and for a refused attempt
        std::string source_;
        GuessLimits limits_;
        bool allowed_ = true;
        bool checking_ = false;   // counted among the source's checks under way
    };

    // `source` empty: the transport proved nothing; every such sign-on shares that one source.
    Attempt Begin(std::string_view source, const GuessLimits& limits);

    std::size_t SourcesKept() const;

private:
    using Steady = std::chrono::steady_clock;
    // A source with failures.
    struct Count {
        int failures = 0;
        int checking = 0;               // checks under way
        Steady::duration wait{};        // of the last window opened
        Steady::time_point until{};     // end of that window
        Steady::time_point lastFailure{};
        Steady::time_point lastHeld() const { return std::max(lastFailure, until); }
    };
    using Table = std::map<std::string, Count, std::less<>>;

    std::optional<GuessWindow> failed(Attempt& attempt);
    void ended(Attempt& attempt);
    Count* countFor(const std::string& source, const GuessLimits& limits);

    mutable std::mutex mutex_;
    Table sources_;
};

} // namespace kv::guard
