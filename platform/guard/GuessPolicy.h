#pragma once
// How fast the password of a user name may be guessed, and by whom: the one policy of every daemon
// that takes passwords.
//
// A caller is where a sign-on comes from, as the transport proves it: a Unix account or a TCP
// source address. Per user name the policy keeps the callers that signed it on with its password
// lately (familiar callers, each with a count of failures of its own) and one count that every
// other caller shares (the unfamiliar ones). A count that reaches the free failures opens a
// back-off window: sign-ons under that count are answered as a wrong password without checking
// anything, and the first failure checked after a window opens the next one, twice as long, up to
// the longest. Past its free failures a count is checked one sign-on at a time, so callers that send
// many at once gain nothing over one that waits for each answer. A guesser therefore gets the free
// failures and then one guess per window per name, however many addresses it spreads them over,
// while a familiar caller without failures of its own is always checked: failures slow down those
// who make them, never a caller the user signs on from.
//
// Names the daemon knows (its users) are kept apart from unknown ones. Unknown names are bounded
// and make room among themselves, so made-up names never push out a user's count; a name without
// failures of its own is never held back, whatever fills the table. Nothing waits: time is the
// process clock's (kv::clock()). Thread-safe.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::guard {

struct GuessLimits {
    int freeFailures = 5;                               // failures of a count before its first window
    std::chrono::milliseconds firstWindow{1000};        // doubles with each failure checked after it
    std::chrono::milliseconds longestWindow{300000};
    std::size_t maxUnknownNames = 4096;                 // names no user has, followed at once
};

// The name a sign-on is for, in the daemon's own terms: `key` is what tells names apart (a known
// user's identity; an unknown name as the daemon matches names), `known` whether a user has it.
struct GuessedName {
    std::string key;
    bool known = false;
};

// A back-off window a failure opened, for the daemon's log.
struct GuessWindow {
    std::chrono::milliseconds length{};
    bool shared = false;   // every unfamiliar caller's window of the name; false: the caller's own
};

class GuessPolicy {
public:
    // Familiar callers kept per name; the one that signed on least lately makes room.
    static constexpr std::size_t MaxFamiliarCallers = 8;
    // A caller stays familiar this long after its last sign-on with the password.
    static constexpr std::chrono::hours FamiliarFor{24 * 30};
    // The unfamiliar callers' failures are forgotten after this long without one (or twice the
    // longest window, if longer): waiting out a window never buys fresh free failures. A familiar
    // caller's own failures are forgotten once it has been quiet for the longest window.
    static constexpr std::chrono::hours SharedFailuresKept{24};
    // Bytes of a key and of a caller kept (longer ones share their first bytes' entry).
    static constexpr std::size_t MaxKeyBytes = 512;
    static constexpr std::size_t MaxCallerBytes = 128;

    // One sign-on, from its start to its outcome. An attempt that ends without one (an exception)
    // counts nothing.
    class Attempt {
    public:
        Attempt(Attempt&& other) noexcept;
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        Attempt& operator=(Attempt&&) = delete;
        ~Attempt();

        // False while the caller's count is held back: answer a wrong password without checking it.
        bool Allowed() const noexcept { return allowed_; }
        // A wrong password or an unknown name; answers the window this failure opened, if any, so
        // the daemon logs each window once.
        std::optional<GuessWindow> Failed();
        // The password was right: the caller becomes (or stays) familiar, its own failures forgotten.
        void Succeeded();

    private:
        friend class GuessPolicy;
        Attempt(GuessPolicy* owner, GuessedName name, std::string caller, const GuessLimits& limits);
        GuessPolicy* owner_;   // null once the outcome is told, and for a refused attempt
        GuessedName name_;
        std::string caller_;
        GuessLimits limits_;
        bool allowed_ = true;
        bool familiar_ = false;   // counted under the caller's own count
        bool checking_ = false;   // counted among the checks under way
    };

    // `caller` empty: the transport proved nothing about where the call came from; such a caller is
    // never familiar.
    Attempt Begin(GuessedName name, std::string_view caller, const GuessLimits& limits);

    std::size_t KnownNamesKept() const;
    std::size_t UnknownNamesKept() const;

private:
    using Steady = std::chrono::steady_clock;
    struct Count {
        int failures = 0;
        int checking = 0;               // checks under way
        Steady::duration wait{};        // of the last window opened
        Steady::time_point until{};     // end of that window
        Steady::time_point lastFailure{};
    };
    struct Familiar {
        std::string caller;
        Count count;
        Steady::time_point lastSignOn{};
    };
    struct Entry {
        Count unfamiliar;
        std::vector<Familiar> familiar;
        bool busy() const;
    };
    using Table = std::map<std::string, Entry, std::less<>>;

    std::optional<GuessWindow> failed(Attempt& attempt);
    void succeeded(Attempt& attempt);
    void released(Attempt& attempt);
    Table& tableOf(const GuessedName& name);
    Entry* entryFor(const GuessedName& name, const GuessLimits& limits);
    Count& countOf(Entry& entry, const Attempt& attempt);
    void forgetIfEmpty(const GuessedName& name);

    mutable std::mutex mutex_;
    Table known_;
    Table unknown_;
};

} // namespace kv::guard
