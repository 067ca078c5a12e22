#pragma once
// Which installation a failure belongs to, and where its message catalogue lives. The key
// "NOHAYLLAVE" stands for "no installation given": it resolves to the server installation whose
// system folder holds the running module, else to the first server installation. Folders end with
// the path separator; "./" stands for the working folder when no installation gives one.

#include <string>

namespace kv {

inline constexpr const char* kNoKey = "NOHAYLLAVE";

// Gateway errors reach the caller here (and only here).
std::string ResolveInstallationKey(const std::string& Key);
// The key of the last server installation (system type 2) whose ServerSystemDir is the folder of
// the running module; "" when none.
std::string FindServerKeyByFolder();
// The first key of the client (FromClients) or server list of system type 0; "" when empty.
std::string FirstInstallationKey(bool FromClients);
// The installation's system folder (client record's SystemDir or server record's ServerSystemDir);
// "./" when the key is not 10 characters long or the record cannot be read.
std::string GetKeySystemDir(const std::string& Key, bool FromClient);
// The server's system folder, else the client's.
std::string MessageFileFolder(const std::string& Key);
// The folder of the running module (this library's file when it is a shared library, else the
// program's), ending with "/".
std::string RunningModuleFolder();

} // namespace kv
