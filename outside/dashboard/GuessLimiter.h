#pragma once
// kvtablerod's sign-ons under the platform's guessing policy (platform/guard): failures count
// against the source of the connection (guard::SignOnSourceOf: the local account that made it,
// whatever loopback address it bound), whatever user names they give, so a guesser holds back its
// own sign-ons only, never a user's. A refused attempt is answered at once without checking the
// password, and no thread sleeps. The opening of each window is logged once with the source and the
// name, never a password. Time comes from the process clock seam. Thread-safe.

#include "platform/guard/GuessPolicy.h"

#include <functional>
#include <string>
#include <string_view>

namespace kv::tablero {

using GuessLimits = guard::GuessLimits;

class GuessLimiter {
public:
    using Log = std::function<void(const std::string&)>;
    // An empty log writes to standard error.
    explicit GuessLimiter(GuessLimits limits, Log log = {});

    // Runs `check` (the password check) unless the source is held back, and counts its answer;
    // false without running it when held back. A check that raises counts nothing.
    bool Checked(std::string_view user, std::string_view source, const std::function<bool()>& check);

private:
    void logWindow(std::string_view user, std::string_view source, const guard::GuessWindow& window) const;

    GuessLimits limits_;
    Log log_;
    guard::GuessPolicy policy_;
};

} // namespace kv::tablero
