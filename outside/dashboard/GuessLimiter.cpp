#include "outside/dashboard/GuessLimiter.h"

#include "runtime/core/Seams.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <iostream>

namespace kv::tablero {

namespace {

// Longer names share their first bytes' entry: a real user name is far shorter, and a caller
// cannot make the table grow by the byte.
constexpr std::size_t kKeyBytes = 128;
// The name as the log shows it: one line, and not a whole request's worth.
constexpr std::size_t kLoggedNameBytes = 64;

} // namespace

GuessLimiter::GuessLimiter(GuessLimits limits, Log log) : limits_(limits), log_(std::move(log))
{
    if (!log_) log_ = [](const std::string& line) { std::cerr << line << std::endl; };
}

std::string GuessLimiter::keyOf(std::string_view user)
{
    return text::fold(user.substr(0, kKeyBytes));
}

bool GuessLimiter::Allowed(std::string_view user)
{
    const auto now = clock().steadyNow();
    std::lock_guard lock(mutex_);
    const auto found = names_.find(keyOf(user));
    return found == names_.end() || now >= found->second.refusedUntil;
}

void GuessLimiter::Failed(std::string_view user)
{
    const auto now = clock().steadyNow();
    std::chrono::milliseconds window{0};
    {
        std::lock_guard lock(mutex_);
        const std::string key = keyOf(user);
        if (!names_.count(key)) makeRoom(now);
        Name& name = names_[key];
        // Failures older than the longest window are forgotten: a user who mistyped last week
        // starts afresh.
        if (name.failures > 0 && now - name.lastFailure > limits_.longestWindow) name.failures = 0;
        ++name.failures;
        name.lastFailure = now;
        const int beyond = name.failures - limits_.freeFailures;
        if (beyond < 0) return;
        window = limits_.firstWindow;
        for (int i = 0; i < beyond && window < limits_.longestWindow; ++i) window *= 2;
        window = std::min(window, limits_.longestWindow);
        name.refusedUntil = now + window;
    }
    std::string shown = text::singleLine(user.substr(0, kLoggedNameBytes));
    log_("kvtablerod: demasiados intentos fallidos para el usuario \"" + shown + "\"; se rechazan sin comprobar durante " +
         std::to_string(window.count()) + " ms");
}

void GuessLimiter::Succeeded(std::string_view user)
{
    std::lock_guard lock(mutex_);
    names_.erase(keyOf(user));
}

// Keeps the table within maxNames: first drops the names whose window is over (the longest
// quiet first), else the one whose window ends soonest, so that a flood of made-up names cannot
// push out a name that is being guessed harder.
void GuessLimiter::makeRoom(std::chrono::steady_clock::time_point now)
{
    while (!names_.empty() && names_.size() >= limits_.maxNames) {
        auto victim = names_.begin();
        for (auto it = names_.begin(); it != names_.end(); ++it) {
            const bool itOpen = now >= it->second.refusedUntil, victimOpen = now >= victim->second.refusedUntil;
            if (itOpen != victimOpen) {
                if (itOpen) victim = it;
                continue;
            }
            if (itOpen ? it->second.lastFailure < victim->second.lastFailure
                       : it->second.refusedUntil < victim->second.refusedUntil)
                victim = it;
        }
        names_.erase(victim);
    }
}

} // namespace kv::tablero
