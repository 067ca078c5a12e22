#pragma once
// kvtablerod's sign-ons under the platform's guessing policy (platform/guard): per user name, a
// caller (TCP source address) that signed it on lately is held back by its own failures only, and
// every other caller shares one count, so guessing from many addresses buys nothing and never locks
// the user out. Names the data has are kept apart from made-up ones, which cannot push them out. A
// refused attempt is answered at once without checking the password, and no thread sleeps. The
// opening of each window is logged once with the name and the caller, never a password. Time comes
// from the process clock seam. Thread-safe.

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

    // Runs `check` (the password check) unless the name is held back for this caller, and counts
    // its answer; false without running it when held back. `known`: the data has a user of that
    // name. A check that raises counts nothing.
    bool Checked(std::string_view user, bool known, std::string_view caller, const std::function<bool()>& check);

private:
    void logWindow(std::string_view user, std::string_view caller, const guard::GuessWindow& window) const;

    GuessLimits limits_;
    Log log_;
    guard::GuessPolicy policy_;
};

} // namespace kv::tablero
