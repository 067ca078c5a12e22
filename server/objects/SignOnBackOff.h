#pragma once
// The back-off of guessed passwords as the session objects apply it: the platform's guessing policy
// (one for the process, shared by every session object), the names and callers it counts, and the
// line that logs each window.
//
// A name a user has counts under that user (the installation and the user's id), whatever spelling
// reached it: a padded domain, another case, an unknown domain that falls back to the general
// administrators. Any other name counts under its text as the dictionary matches names (trimmed
// domain and user, ignoring case), among the unknown names, which are bounded and make room among
// themselves. The caller is the connection's TCP source address, else the account the transport
// proved; a caller proved by neither is never familiar.

#include "platform/guard/GuessPolicy.h"
#include "platform/log/TLogFile.h"
#include "server/objects/ITalvoData.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::objects {

// Bytes of an unknown name kept (longer names are no user's; their tails are not told apart).
inline constexpr std::size_t SignOnNameBytes = 256;

// The policy of this process.
guard::GuessPolicy& SignOnGuesses();

guard::GuessedName GuessedUser(const SignOnUser& user);
guard::GuessedName GuessedUnknownName(std::string_view installation, std::string_view domain,
                                      std::string_view userName);

// Who makes the call running on this thread, as the policy tells callers apart; empty when the
// transport proved nothing.
std::string SignOnCaller();

// The opening of a window, once, at a level the default Log.Ini keeps: the name, the caller whose
// failure opened it and its length; never a password.
void LogGuessWindow(TLogFile& log, std::string_view userName, std::string_view caller, const guard::GuessWindow& window);

} // namespace kv::objects
