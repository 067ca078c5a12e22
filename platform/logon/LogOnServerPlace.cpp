/*
 * Picks the first usable socket path in turn: the named socket, then the KOVEX_ROOT folder, then
 * XDG_RUNTIME_DIR, then /tmp.
 */
#include "platform/logon/LogOnServerPlace.h"

#include "runtime/os/Os.h"

#include <string>
#include <unistd.h>

namespace kv::logon {

std::filesystem::path LogOnServerSocket()
{
    // A set but empty variable counts as unset.
    if (const auto named = os::environmentVariable("KOVEX_LOGON_SOCKET"); named && !named->empty()) return *named;
    // The effective uid keeps accounts apart: uid 1000 falls back to
    // /tmp/kovex-logon-1000/logon.sock.
    const std::string uid = std::to_string(::geteuid());
    if (const auto root = os::kovexRoot()) return *root / "run" / ("logon-" + uid) / "logon.sock";
    if (const auto runtime = os::environmentVariable("XDG_RUNTIME_DIR"); runtime && !runtime->empty())
        return std::filesystem::path(*runtime) / "kovex" / "logon.sock";
    return std::filesystem::path("/tmp") / ("kovex-logon-" + uid) / "logon.sock";
}

} // namespace kv::logon
