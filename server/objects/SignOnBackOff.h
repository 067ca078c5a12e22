#pragma once
// How fast a password may be guessed. Failed sign-ons are counted per user name of an installation,
// whether or not the name is a user, so the count tells nothing about which names exist. Once a
// name has failed `failuresAllowed` times in a row it is in a back-off window: its sign-ons are
// answered as a wrong password without checking anything, and no worker waits. The first failure
// checked after the window opens the next one, twice as long, up to `longestWait`; a success
// forgets the name. A caller at the server's full rate thus gets a handful of guesses, then one per
// window. Time is the process clock's (kv::clock()); the names kept are bounded.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kv::objects {

struct SignOnBackOffLimits {
    int failuresAllowed = 5;
    std::chrono::seconds firstWait{1};
    std::chrono::seconds longestWait{300};
};

class SignOnBackOff {
public:
    // Names followed at once; past it, the name whose window ends first makes room.
    static constexpr std::size_t MaxNames = 4096;
    // Bytes of a name kept (longer names are no user's; their tails are not told apart).
    static constexpr std::size_t MaxNameBytes = 256;

    // The one of this process, shared by every session object.
    static SignOnBackOff& Process();

    // One sign-on of a name, from its start to its outcome. An attempt that ends without one
    // (an exception) counts nothing.
    class Attempt {
    public:
        Attempt(Attempt&& other) noexcept;
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        Attempt& operator=(Attempt&&) = delete;
        ~Attempt();

        // False inside the name's window (or while another check of a name over its free failures
        // runs): answer a wrong password without checking it.
        bool Allowed() const noexcept { return allowed_; }
        // A wrong password or an unknown name. Answers the window this failure opened, if any, so the
        // caller logs it once.
        std::optional<std::chrono::seconds> Failed();
        void Succeeded();

    private:
        friend class SignOnBackOff;
        Attempt(SignOnBackOff* owner, std::string key, SignOnBackOffLimits limits, bool allowed);
        SignOnBackOff* owner_;
        std::string key_;
        SignOnBackOffLimits limits_;
        bool allowed_;
    };

    Attempt Begin(std::string_view installation, std::string_view userName, const SignOnBackOffLimits& limits);

    std::size_t NamesKept() const;

private:
    struct Entry {
        int failures = 0;
        int checking = 0;                                // checks under way
        std::chrono::steady_clock::duration wait{};      // of the last window opened
        std::chrono::steady_clock::time_point until{};   // end of that window
    };

    std::optional<std::chrono::seconds> failed(const std::string& key, const SignOnBackOffLimits& limits);
    void succeeded(const std::string& key);
    void released(const std::string& key);
    Entry& entryFor(const std::string& key);

    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
};

} // namespace kv::objects
