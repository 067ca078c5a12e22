/*
 * Runs password checks under the platform's guessing policy. Checked opens an attempt with policy_
 * for the source and limits_, and answers false without running the check while the source is held
 * back. Otherwise it runs the check and reports the answer to the attempt. A failure for which the
 * attempt answers a window is logged through log_.
 */
#include "outside/dashboard/GuessLimiter.h"

#include "runtime/text/Text.h"

#include <iostream>

namespace kv::tablero {

namespace {

// The name as the log shows it: one line, and not a whole request's worth.
constexpr std::size_t kLoggedNameBytes = 64;

} // namespace

GuessLimiter::GuessLimiter(GuessLimits limits, Log log) : limits_(limits), log_(std::move(log))
{
    // Set here so that log_ is never empty when logWindow calls it.
    if (!log_) log_ = [](const std::string& line) { std::cerr << line << std::endl; };
}

bool GuessLimiter::Checked(std::string_view user, std::string_view source, const std::function<bool()>& check)
{
    guard::GuessPolicy::Attempt attempt = policy_.Begin(source, limits_);
    if (!attempt.Allowed()) return false;
    if (check()) {
        attempt.Succeeded();
        return true;
    }
    if (const auto window = attempt.Failed()) logWindow(user, source, *window);
    return false;
}

void GuessLimiter::logWindow(std::string_view user, std::string_view source, const guard::GuessWindow& window) const
{
    // At most kLoggedNameBytes of the name are shown, on one line: a 300-byte name logs only its
    // first 64 bytes.
    const std::string shown = text::singleLine(user.substr(0, kLoggedNameBytes));
    const std::string from = source.empty() ? std::string("un origen desconocido") : text::singleLine(source);
    log_("kvtablerod: demasiados intentos fallidos desde " + from + " (el último, para el usuario \"" + shown +
         "\"); se rechazan sin comprobar durante " + std::to_string(window.length.count()) + " ms");
}

} // namespace kv::tablero
