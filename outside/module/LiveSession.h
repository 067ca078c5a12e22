#pragma once
// The sample module program's way into the live session: this account's log-on server (kvlogond,
// at its socket) is asked to sign on with the no-password text "SIN_PWD", which means "attach me to
// the session already open", with the account flag, user and company of the command line. The
// company object's client descriptor then goes to the session server's GetUserCompanies through
// the session server's Unix socket, named by KOVEX_SESSION_SOCKET (without it the companies are
// not asked). The installation is KOVEX_INSTALLATION, which the launcher puts into the environment
// of every program it starts (empty: the log-on server's own). The account letter "N" (a network
// user) sets the sign-on's account flag; "A" (a platform account) clears it.

#include "outside/module/ModuleCommandLine.h"
#include "outside/module/ModuleReport.h"

namespace kv::module {

inline constexpr const char* NoPassword = "SIN_PWD";

SessionAnswer AttachToLiveSession(const ModuleCommandLine& line);

} // namespace kv::module
