#include "launcher/core/LostConnection.h"

#include <cerrno>
#include <cstring>

namespace kv::launcher {

bool IsLostConnection(std::string_view reason)
{
    // The errors of a socket whose peer went away, as std::strerror words them here.
    for (const int code : {EPIPE, ENOTCONN, ECONNRESET, ECONNABORTED, ECONNREFUSED, ESHUTDOWN})
        if (reason.find(std::strerror(code)) != std::string_view::npos) return true;
    // The socket protocol's own words for a connection that broke or was closed under the call.
    for (const char* own : {"Error reading from socket", "Error writing to socket", "Socket connection not open"})
        if (reason.find(own) != std::string_view::npos) return true;
    return false;
}

std::string ReasonForUser(std::string_view reason)
{
    return IsLostConnection(reason) ? std::string(LostConnectionText) : std::string(reason);
}

} // namespace kv::launcher
