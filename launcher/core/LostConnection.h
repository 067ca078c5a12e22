#pragma once
// A failure that means the connection to a server of the session is gone (the server ended, or its
// end of the socket closed): the system's words for a closed or reset socket and the socket
// protocol's own. They come in English from the system; the user reads them in Spanish.

#include <string>
#include <string_view>

namespace kv::launcher {

inline constexpr const char* LostConnectionText = "se perdió la conexión con el servidor de la sesión";
// The same as a sentence of its own (a box that says only that).
inline constexpr const char* LostConnectionNotice = "Se perdió la conexión con el servidor de la sesión: la sesión terminó.";

// Whether a failure's text says the connection is gone.
bool IsLostConnection(std::string_view reason);
// The failure's text as the user is shown it: a lost connection in Spanish, any other as it is.
std::string ReasonForUser(std::string_view reason);

} // namespace kv::launcher
