#include "server/objects/SignOnBackOff.h"

#include "runtime/core/Seams.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kv::objects {

namespace {

using Steady = std::chrono::steady_clock;

// Names are matched as the dictionary matches them: trimmed, ignoring case; installations ignore case.
std::string KeyOf(std::string_view installation, std::string_view userName)
{
    const std::string name = text::trim(userName);
    return text::fold(text::trim(installation)) + '\n' +
           text::fold(std::string_view(name).substr(0, SignOnBackOff::MaxNameBytes));
}

} // namespace

SignOnBackOff& SignOnBackOff::Process()
{
    static SignOnBackOff backOff;
    return backOff;
}

SignOnBackOff::Attempt SignOnBackOff::Begin(std::string_view installation, std::string_view userName,
                                            const SignOnBackOffLimits& limits)
{
    std::string key = KeyOf(installation, userName);
    std::lock_guard lock(mutex_);
    const Steady::time_point now = clock().steadyNow();
    bool allowed = true;
    if (const auto found = entries_.find(key); found != entries_.end()) {
        const Entry& entry = found->second;
        // Past its free failures a name is checked one sign-on at a time, so callers that send many
        // at once get no more guesses than one that waits for each answer.
        allowed = now >= entry.until && !(entry.failures >= limits.failuresAllowed && entry.checking > 0);
    }
    if (allowed) ++entryFor(key).checking;
    return Attempt(this, std::move(key), limits, allowed);
}

std::size_t SignOnBackOff::NamesKept() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::optional<std::chrono::seconds> SignOnBackOff::failed(const std::string& key, const SignOnBackOffLimits& limits)
{
    std::lock_guard lock(mutex_);
    const Steady::time_point now = clock().steadyNow();
    Entry& entry = entryFor(key);
    if (entry.checking > 0) --entry.checking;
    if (entry.failures < std::numeric_limits<int>::max()) ++entry.failures;
    if (entry.failures < limits.failuresAllowed) return std::nullopt;
    const Steady::duration first = limits.firstWait;
    const Steady::duration longest = std::max<Steady::duration>(limits.longestWait, first);
    entry.wait = entry.wait == Steady::duration::zero() ? first : std::min(2 * entry.wait, longest);
    entry.until = now + entry.wait;
    return std::chrono::duration_cast<std::chrono::seconds>(entry.wait);
}

void SignOnBackOff::succeeded(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) return;
    if (found->second.checking > 1) {
        // Another check of the same name is still under way: it must find its entry.
        found->second = Entry{0, found->second.checking - 1, {}, {}};
        return;
    }
    entries_.erase(found);
}

void SignOnBackOff::released(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) return;
    Entry& entry = found->second;
    if (entry.checking > 0) --entry.checking;
    if (entry.failures == 0 && entry.checking == 0) entries_.erase(found);
}

// Room is made by forgetting the name whose window ends first (a name without a window first), never
// one being checked: a flood of new names cannot wipe out a name's long window before the rest.
SignOnBackOff::Entry& SignOnBackOff::entryFor(const std::string& key)
{
    if (const auto found = entries_.find(key); found != entries_.end()) return found->second;
    if (entries_.size() >= MaxNames) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.checking == 0 && (oldest == entries_.end() || it->second.until < oldest->second.until))
                oldest = it;
        if (oldest != entries_.end()) entries_.erase(oldest);
    }
    return entries_[key];
}

// ---- Attempt --------------------------------------------------------------------------------------

SignOnBackOff::Attempt::Attempt(SignOnBackOff* owner, std::string key, SignOnBackOffLimits limits, bool allowed)
    : owner_(allowed ? owner : nullptr), key_(std::move(key)), limits_(limits), allowed_(allowed)
{
}

SignOnBackOff::Attempt::Attempt(Attempt&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), key_(std::move(other.key_)), limits_(other.limits_),
      allowed_(other.allowed_)
{
}

SignOnBackOff::Attempt::~Attempt()
{
    if (!owner_) return;
    try {
        owner_->released(key_);
    } catch (...) {
    }
}

std::optional<std::chrono::seconds> SignOnBackOff::Attempt::Failed()
{
    SignOnBackOff* owner = std::exchange(owner_, nullptr);
    return owner ? owner->failed(key_, limits_) : std::nullopt;
}

void SignOnBackOff::Attempt::Succeeded()
{
    if (SignOnBackOff* owner = std::exchange(owner_, nullptr)) owner->succeeded(key_);
}

} // namespace kv::objects
