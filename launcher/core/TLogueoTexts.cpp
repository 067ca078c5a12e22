/*
 * Turns a log-on status number into its user-facing text, using the status as a direct index into
 * a fixed table.
 */
#include "launcher/core/TLogueoTexts.h"

#include <array>

namespace kv::launcher {

std::string LogOnStatusText(std::int32_t status)
{
    static const std::array<const char*, 15> texts{
        "",                                                 // 0: signed on
        "Servidor no disponible.",
        "El servidor se encuentra ocupado.",
        "", "", "", "",
        "Servidor inválido.",
        "La conexión con el servidor está interrumpida.",
        "",
        "Actualizar versión de plataforma cliente.",
        "", "", "",
        "No posee acceso al proceso.",
    };
    // Out-of-range numbers give an empty text, the same as codes with no text in the table. For
    // example, 3 is empty and 8 is the interrupted-connection text.
    if (status < 0 || status >= static_cast<std::int32_t>(texts.size()))
        return {};
    return texts[static_cast<std::size_t>(status)];
}

} // namespace kv::launcher
