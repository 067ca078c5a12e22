#include "platform/guard/GuessPolicy.h"

#include "runtime/core/Seams.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kv::guard {

namespace {

using Steady = std::chrono::steady_clock;

template <class Found>
auto familiarOf(std::vector<Found>& familiar, std::string_view caller)
{
    return std::find_if(familiar.begin(), familiar.end(), [&](const Found& f) { return f.caller == caller; });
}

} // namespace

bool GuessPolicy::Entry::busy() const
{
    return unfamiliar.checking > 0 ||
           std::any_of(familiar.begin(), familiar.end(), [](const Familiar& f) { return f.count.checking > 0; });
}

GuessPolicy::Attempt GuessPolicy::Begin(GuessedName name, std::string_view caller, const GuessLimits& limits)
{
    if (name.key.size() > MaxKeyBytes) name.key.resize(MaxKeyBytes);
    Attempt attempt(this, std::move(name), std::string(caller.substr(0, MaxCallerBytes)), limits);
    std::lock_guard lock(mutex_);
    Entry* entry = entryFor(attempt.name_, limits);
    if (!entry) return attempt;   // no room among unknown names: a name without failures is checked
    const Steady::time_point now = clock().steadyNow();
    std::erase_if(entry->familiar, [&](const Familiar& f) { return f.count.checking == 0 && now - f.lastSignOn > FamiliarFor; });
    attempt.familiar_ = !attempt.caller_.empty() && familiarOf(entry->familiar, attempt.caller_) != entry->familiar.end();
    Count& count = countOf(*entry, attempt);
    // Failures are forgotten after a quiet time: a familiar caller's when its longest window is
    // long over, the shared ones only after a day (or twice the longest window).
    const Steady::duration quiet = attempt.familiar_
                                       ? Steady::duration(limits.longestWindow)
                                       : std::max<Steady::duration>(SharedFailuresKept, 2 * limits.longestWindow);
    if (count.failures > 0 && count.checking == 0 && now - count.lastFailure > quiet) count = Count{};
    // Checks under way count against the free failures: a burst of sign-ons sent at once gets no
    // more guesses than one sent after another.
    const bool held = now < count.until || (count.checking > 0 && count.failures + count.checking >= limits.freeFailures);
    if (held) {
        attempt.allowed_ = false;
        attempt.owner_ = nullptr;
        forgetIfEmpty(attempt.name_);
        return attempt;
    }
    ++count.checking;
    attempt.checking_ = true;
    return attempt;
}

std::size_t GuessPolicy::KnownNamesKept() const
{
    std::lock_guard lock(mutex_);
    return known_.size();
}

std::size_t GuessPolicy::UnknownNamesKept() const
{
    std::lock_guard lock(mutex_);
    return unknown_.size();
}

std::optional<GuessWindow> GuessPolicy::failed(Attempt& attempt)
{
    std::lock_guard lock(mutex_);
    Entry* entry = entryFor(attempt.name_, attempt.limits_);
    if (!entry) return std::nullopt;
    const Steady::time_point now = clock().steadyNow();
    const GuessLimits& limits = attempt.limits_;
    Count& count = countOf(*entry, attempt);
    if (attempt.checking_ && count.checking > 0) --count.checking;
    if (count.failures < std::numeric_limits<int>::max()) ++count.failures;
    count.lastFailure = now;
    if (count.failures < limits.freeFailures) return std::nullopt;
    const Steady::duration first = limits.firstWindow;
    const Steady::duration longest = std::max<Steady::duration>(limits.longestWindow, first);
    count.wait = count.wait == Steady::duration::zero() ? first : std::min(2 * count.wait, longest);
    count.until = now + count.wait;
    return GuessWindow{std::chrono::duration_cast<std::chrono::milliseconds>(count.wait), !attempt.familiar_};
}

// The caller's own count starts afresh; the shared one is left as it is, since its failures may be
// anyone's.
void GuessPolicy::succeeded(Attempt& attempt)
{
    std::lock_guard lock(mutex_);
    Entry* entry = entryFor(attempt.name_, attempt.limits_);
    if (!entry) return;
    if (attempt.checking_) {
        Count& count = countOf(*entry, attempt);
        if (count.checking > 0) --count.checking;
    }
    if (attempt.caller_.empty()) {
        forgetIfEmpty(attempt.name_);
        return;
    }
    auto found = familiarOf(entry->familiar, attempt.caller_);
    if (found == entry->familiar.end()) {
        if (entry->familiar.size() >= MaxFamiliarCallers) {
            const auto stalest = std::min_element(entry->familiar.begin(), entry->familiar.end(),
                                                  [](const Familiar& a, const Familiar& b) { return a.lastSignOn < b.lastSignOn; });
            entry->familiar.erase(stalest);
        }
        found = entry->familiar.insert(entry->familiar.end(), Familiar{attempt.caller_, {}, {}});
    }
    found->count = Count{0, found->count.checking, {}, {}, {}};
    found->lastSignOn = clock().steadyNow();
}

void GuessPolicy::released(Attempt& attempt)
{
    std::lock_guard lock(mutex_);
    Table& table = tableOf(attempt.name_);
    const auto found = table.find(attempt.name_.key);
    if (found == table.end()) return;
    if (attempt.checking_) {
        Count& count = countOf(found->second, attempt);
        if (count.checking > 0) --count.checking;
    }
    forgetIfEmpty(attempt.name_);
}

GuessPolicy::Table& GuessPolicy::tableOf(const GuessedName& name)
{
    return name.known ? known_ : unknown_;
}

// Known names are bounded by the daemon's users and never pushed out. An unknown name makes room
// among unknown names only: the one whose window ends first (one without a window first), never
// one being checked. Null when every unknown name is being checked.
GuessPolicy::Entry* GuessPolicy::entryFor(const GuessedName& name, const GuessLimits& limits)
{
    Table& table = tableOf(name);
    if (const auto found = table.find(name.key); found != table.end()) return &found->second;
    if (!name.known && table.size() >= std::max<std::size_t>(limits.maxUnknownNames, 1)) {
        auto victim = table.end();
        for (auto it = table.begin(); it != table.end(); ++it)
            if (!it->second.busy() && (victim == table.end() || it->second.unfamiliar.until < victim->second.unfamiliar.until))
                victim = it;
        if (victim == table.end()) return nullptr;
        table.erase(victim);
    }
    return &table[name.key];
}

// The caller's own count when it was familiar at the start of the attempt (and still is), else the
// shared one.
GuessPolicy::Count& GuessPolicy::countOf(Entry& entry, const Attempt& attempt)
{
    if (attempt.familiar_)
        if (const auto found = familiarOf(entry.familiar, attempt.caller_); found != entry.familiar.end())
            return found->count;
    return entry.unfamiliar;
}

void GuessPolicy::forgetIfEmpty(const GuessedName& name)
{
    Table& table = tableOf(name);
    const auto found = table.find(name.key);
    if (found == table.end()) return;
    const Entry& entry = found->second;
    if (entry.unfamiliar.failures == 0 && entry.familiar.empty() && !entry.busy()) table.erase(found);
}

// ---- Attempt --------------------------------------------------------------------------------------

GuessPolicy::Attempt::Attempt(GuessPolicy* owner, GuessedName name, std::string caller, const GuessLimits& limits)
    : owner_(owner), name_(std::move(name)), caller_(std::move(caller)), limits_(limits)
{
}

GuessPolicy::Attempt::Attempt(Attempt&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), name_(std::move(other.name_)), caller_(std::move(other.caller_)),
      limits_(other.limits_), allowed_(other.allowed_), familiar_(other.familiar_), checking_(other.checking_)
{
}

GuessPolicy::Attempt::~Attempt()
{
    if (!owner_) return;
    try {
        owner_->released(*this);
    } catch (...) {
    }
}

std::optional<GuessWindow> GuessPolicy::Attempt::Failed()
{
    GuessPolicy* owner = std::exchange(owner_, nullptr);
    return owner ? owner->failed(*this) : std::nullopt;
}

void GuessPolicy::Attempt::Succeeded()
{
    if (GuessPolicy* owner = std::exchange(owner_, nullptr)) owner->succeeded(*this);
}

} // namespace kv::guard
