#pragma once
// Where this account's log-on server listens: a Unix socket in a folder only the account may enter
// (0700). Under KOVEX_ROOT: <KOVEX_ROOT>/run/logon-<uid>/logon.sock; otherwise
// $XDG_RUNTIME_DIR/kovex/logon.sock, or /tmp/kovex-logon-<uid>/logon.sock without it.
// KOVEX_LOGON_SOCKET, when set, names the socket itself.

#include <filesystem>

namespace kv::logon {

std::filesystem::path LogOnServerSocket();

} // namespace kv::logon
