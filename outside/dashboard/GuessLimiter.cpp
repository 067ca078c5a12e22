#include "outside/dashboard/GuessLimiter.h"

#include "runtime/text/Text.h"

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

bool GuessLimiter::Checked(std::string_view user, bool known, std::string_view caller, const std::function<bool()>& check)
{
    guard::GuessPolicy::Attempt attempt = policy_.Begin({text::fold(user.substr(0, kKeyBytes)), known}, caller, limits_);
    if (!attempt.Allowed()) return false;
    if (check()) {
        attempt.Succeeded();
        return true;
    }
    if (const auto window = attempt.Failed()) logWindow(user, caller, *window);
    return false;
}

void GuessLimiter::logWindow(std::string_view user, std::string_view caller, const guard::GuessWindow& window) const
{
    const std::string shown = text::singleLine(user.substr(0, kLoggedNameBytes));
    const std::string from = caller.empty() ? std::string("un origen desconocido") : text::singleLine(caller);
    log_("kvtablerod: demasiados intentos fallidos para el usuario \"" + shown + "\" desde " + from +
         "; se rechazan sin comprobar durante " + std::to_string(window.length.count()) + " ms los de " +
         (window.shared ? "todo llamador no habitual" : "ese llamador"));
}

} // namespace kv::tablero
