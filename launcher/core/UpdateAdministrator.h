#pragma once
// The update administrator program: the launcher's self-update starts it with the kind
// "EjecutableCliente", and whether updates are automatic is the installation's client setting.

#include <string>

namespace kv::launcher {

inline constexpr const char* SelfUpdateKind = "EjecutableCliente";
inline constexpr const char* UpdateAdministratorProgram = "TalvoUpdateAdministrator.exe";

// Starts <folder>/TalvoUpdateAdministrator.exe with: kind, a blank, the program file in double
// quotes, a blank, then `arguments`. Raises "No hay usuario interactivo." for a user without a
// desktop session; every failure is logged and raised again.
void ExecuteUpdateAdministrator(const std::string& kind, const std::string& folder, const std::string& programFileName,
                                const std::string& arguments);

// The installation's client setting UpdateAutomatico (true when absent), read through the
// system-information gateway; raises the gateway's error.
bool IsAutoUpdateOn(const std::string& installationId);

} // namespace kv::launcher
