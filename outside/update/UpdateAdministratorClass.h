#pragma once
// The update administrator as the late-bound object "TalvoUpdateAdministrator.UpdateAdministrator"
// (method ActualizarEjecutable, dispatch id 1). The class is not there by default: a registration
// step (RegisterUpdateAdministrator, or `TalvoUpdateAdministrator.exe /regserver`) writes its keys
// into the ClassesRoot hive of the installation, and only then does CreateUpdateAdministrator make
// the object; `/unregserver` removes them again.

#include "runtime/com/ComClassRegistry.h"
#include "runtime/com/IDispatchObj.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace kv::update {

inline constexpr std::string_view kUpdateAdministratorProgId = "TalvoUpdateAdministrator.UpdateAdministrator";
inline constexpr std::string_view kUpdateAdministratorClassId = "{7D1E4C2A-35B8-4F0E-9A61-2C5B8E0F4D13}";
inline constexpr DispId kActualizarEjecutable = 1;

ComClass UpdateAdministratorClass();

// `program` is the TalvoUpdateAdministrator.exe that serves the class. Raises ERegistryException.
void RegisterUpdateAdministrator(const std::filesystem::path& program);
void UnregisterUpdateAdministrator();

// A new object, as the launcher creates it by its ProgID. Raises EOleSysError (REGDB_E_CLASSNOTREG)
// while the class is not registered.
std::shared_ptr<IDispatchObj> CreateUpdateAdministrator();

} // namespace kv::update
