#pragma once
// The status of the last sign-on attempt, 0 to 14, and its text. The launcher keeps its own table
// of the texts it shows; the codes below are the ones this server answers (README.md).

#include <cstdint>
#include <string>

namespace kv::logond {

namespace status {
inline constexpr std::int32_t SignedOn = 0;
inline constexpr std::int32_t ServerNotAvailable = 1;   // nothing answers at the session server's socket
inline constexpr std::int32_t WrongPassword = 3;        // the user or the password is not valid
inline constexpr std::int32_t NoLiveSession = 4;        // no password given and no session to join
inline constexpr std::int32_t InvalidServer = 7;        // what answers is no session server
inline constexpr std::int32_t ConnectionBroken = 8;     // the connection failed during the sign-on
inline constexpr std::int32_t Cancelled = 12;           // the sign-on dialog was cancelled or not answered in time
inline constexpr std::int32_t NoAccess = 14;            // the session server refused the sign-on
} // namespace status

// The text of a status; empty for a code without one (and for success).
std::string LogOnStatusText(std::int32_t code);

} // namespace kv::logond
