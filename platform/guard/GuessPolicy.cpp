#include "platform/guard/GuessPolicy.h"

#include "runtime/core/Seams.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kv::guard {

namespace {

using Steady = std::chrono::steady_clock;

Steady::duration FirstWindow(const GuessLimits& limits)
{
    return std::max<Steady::duration>(limits.firstWindow, std::chrono::milliseconds(1));
}

Steady::duration LongestWindow(const GuessLimits& limits)
{
    return std::max<Steady::duration>(limits.longestWindow, FirstWindow(limits));
}

} // namespace

Steady::duration GuessPolicy::QuietTime(const GuessLimits& limits)
{
    const Steady::duration longest = LongestWindow(limits);
    long long freshGuesses = std::max(limits.freeFailures, 0);
    for (Steady::duration window = FirstWindow(limits); window < longest; window *= 2) ++freshGuesses;
    const long long most = std::numeric_limits<Steady::rep>::max() / 2 / longest.count();
    return std::max<Steady::duration>(FailuresKeptAtLeast, longest * std::min(freshGuesses, most));
}

GuessPolicy::Attempt GuessPolicy::Begin(std::string_view source, const GuessLimits& limits)
{
    Attempt attempt(this, std::string(source.substr(0, MaxSourceBytes)), limits);
    std::lock_guard lock(mutex_);
    const auto found = sources_.find(attempt.source_);
    if (found == sources_.end()) return attempt;   // no failures of its own: checked, untracked
    Count& count = found->second;
    const Steady::time_point now = clock().steadyNow();
    if (count.checking == 0 && now - count.lastFailure > QuietTime(limits)) {
        sources_.erase(found);
        return attempt;
    }
    // Checks under way count against what is left of the free failures, and past them one check
    // at a time: a burst gets no more guesses than sign-ons sent one after another.
    const bool held = now < count.until || (count.checking > 0 && count.failures + count.checking >= limits.freeFailures);
    if (held) {
        attempt.allowed_ = false;
        attempt.owner_ = nullptr;
        return attempt;
    }
    ++count.checking;
    attempt.checking_ = true;
    return attempt;
}

std::size_t GuessPolicy::SourcesKept() const
{
    std::lock_guard lock(mutex_);
    return sources_.size();
}

std::optional<GuessWindow> GuessPolicy::failed(Attempt& attempt)
{
    std::lock_guard lock(mutex_);
    const GuessLimits& limits = attempt.limits_;
    Count* count = countFor(attempt.source_, limits);
    if (!count) return std::nullopt;
    if (attempt.checking_ && count->checking > 0) --count->checking;
    if (count->failures < std::numeric_limits<int>::max()) ++count->failures;
    const Steady::time_point now = clock().steadyNow();
    count->lastFailure = now;
    if (count->failures < limits.freeFailures) return std::nullopt;
    count->wait = count->wait == Steady::duration::zero() ? FirstWindow(limits)
                                                           : std::min(2 * count->wait, LongestWindow(limits));
    count->until = now + count->wait;
    return GuessWindow{std::chrono::duration_cast<std::chrono::milliseconds>(count->wait)};
}

void GuessPolicy::ended(Attempt& attempt)
{
    if (!attempt.checking_) return;
    std::lock_guard lock(mutex_);
    const auto found = sources_.find(attempt.source_);
    if (found != sources_.end() && found->second.checking > 0) --found->second.checking;
}

// The source's count, made when it fails for the first time. A full table makes room: the source
// held back least lately (its last failure or the end of its window, whichever is later) without a
// check under way goes; a guesser waiting out a window is the last to go. Null when every source kept is being
// checked (as many checks under way as sources kept: the daemons' workers are far fewer).
GuessPolicy::Count* GuessPolicy::countFor(const std::string& source, const GuessLimits& limits)
{
    if (const auto found = sources_.find(source); found != sources_.end()) return &found->second;
    if (sources_.size() >= std::max<std::size_t>(limits.maxSources, 1)) {
        auto victim = sources_.end();
        for (auto it = sources_.begin(); it != sources_.end(); ++it)
            if (it->second.checking == 0 && (victim == sources_.end() || it->second.lastHeld() < victim->second.lastHeld()))
                victim = it;
        if (victim == sources_.end()) return nullptr;
        sources_.erase(victim);
    }
    return &sources_[source];
}

// ---- Attempt --------------------------------------------------------------------------------------

GuessPolicy::Attempt::Attempt(GuessPolicy* owner, std::string source, const GuessLimits& limits)
    : owner_(owner), source_(std::move(source)), limits_(limits)
{
}

GuessPolicy::Attempt::Attempt(Attempt&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), source_(std::move(other.source_)), limits_(other.limits_),
      allowed_(other.allowed_), checking_(other.checking_)
{
}

GuessPolicy::Attempt::~Attempt()
{
    if (!owner_) return;
    try {
        owner_->ended(*this);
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
    if (GuessPolicy* owner = std::exchange(owner_, nullptr)) owner->ended(*this);
}

} // namespace kv::guard
