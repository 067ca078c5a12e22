#include "outside/logon/LogOnStatus.h"

#include <array>

namespace kv::logond {

namespace {

// Codes 2, 10 and 12 end a launcher's sign-on without a message; this server answers only 12 (a
// sign-on dialog cancelled), but keeps every text so that the table reads the same wherever it is shown.
constexpr std::array<const char*, 15> kTexts = {
    "",
    "Servidor no disponible.",
    "El servidor se encuentra ocupado.",
    "Usuario o clave no válidos.",
    "No hay una sesión abierta del usuario en la empresa.",
    "",
    "",
    "Servidor inválido.",
    "La conexión con el servidor está interrumpida.",
    "",
    "Actualizar versión de plataforma cliente.",
    "",
    "",
    "",
    "No posee acceso al proceso.",
};

} // namespace

std::string LogOnStatusText(std::int32_t code)
{
    if (code < 0 || code >= static_cast<std::int32_t>(kTexts.size())) return {};
    return kTexts[static_cast<std::size_t>(code)];
}

} // namespace kv::logond
