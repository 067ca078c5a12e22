#pragma once
// The back-off of guessed passwords as the session objects apply it: the platform's guessing policy
// (one for the process, shared by every session object), the source each sign-on counts against,
// and the line that logs each window.
//
// Failures count against the source of the call, whatever name they give (a user's or a made-up
// one): the connection's source as the host named it when it accepted the connection (a local
// account, whichever transport it came by, or a remote address), else the account the transport
// proved for the caller; a call with neither shares the one unproven source.

#include "platform/guard/GuessPolicy.h"
#include "platform/log/TLogFile.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::objects {

// Bytes of a user name a log line shows.
inline constexpr std::size_t SignOnNameBytes = 256;

// The policy of this process.
guard::GuessPolicy& SignOnGuesses();

// Where the call running on this thread comes from, as the policy tells sources apart; empty when
// the transport proved nothing.
std::string SignOnSource();

// The opening of a window, once, at a level the default Log.Ini keeps: the source whose failure
// opened it, its length and the name that failure gave; never a password.
void LogGuessWindow(TLogFile& log, std::string_view userName, std::string_view source, const guard::GuessWindow& window);

} // namespace kv::objects
