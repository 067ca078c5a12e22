#pragma once
// The log-on session's own texts (private to launcher/core).

#include <cstdint>
#include <string>

namespace kv::launcher {

// The text of a log-on status (0 to 14); empty for success, for the codes without a text and for
// any other number.
std::string LogOnStatusText(std::int32_t status);

namespace logueo_text {
inline constexpr const char* FactoryFailed =
    "Se detectó una falla durante el acceso al sistema. \r\nNo fue posible crear instancia de logueo (";
inline constexpr const char* NoServer = "No pudo obtenerse instancia del servidor";
inline constexpr const char* ServerUnavailable = "Servidor no disponible (";
inline constexpr const char* Anomaly = "Se detectó una anomalía en la conexión con el Servidor. \r\n(";
inline constexpr const char* NoMoreInformation = "No fue posible obtener más información.";
inline constexpr const char* LogPrefix = "Logueo: ";
inline constexpr const char* ErrorCaption = "Error";
inline constexpr const char* MessageBoxProgId = "BTMsg.TalvoMessageBox";
} // namespace logueo_text

} // namespace kv::launcher
