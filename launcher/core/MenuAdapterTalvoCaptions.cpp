// The captions of the suite's modules, by module number less 10000 (1 to 26).

#include "launcher/core/MenuAdapterTalvo.h"

#include <array>
#include <string_view>

namespace kv::launcher {

namespace {

// Element 0 is module 10001. Each caption keeps its "&" accelerator marker, which ModuleCaption
// strips.
constexpr std::array<std::string_view, 26> ModuleCaptions = {
    "&Ventas",             // 10001
    "&Stock",              // 10002
    "&Compras",            // 10003
    "&Tesorería",          // 10004
    "C&ontabilidad",       // 10005
    "C&uentas a cobrar",   // 10006
    "Cuentas a &pagar",    // 10007
    "&Sueldos",            // 10008
    "&Producción",         // 10009
    "C&ostos",             // 10010
    "&Impuestos",          // 10011
    "&Bancos",             // 10012
    "Co&mercio exterior",  // 10013
    "&Activo fijo",        // 10014
    "&Distribución",       // 10015
    "&Herramientas",       // 10016
    "&Configuración",      // 10017
    "&Seguridad",          // 10018
    "A&uditoría",          // 10019
    "&Presupuestos",       // 10020
    "&Gestión comercial",  // 10021
    "&Logística",          // 10022
    "&Servicios",          // 10023
    "&Proyectos",          // 10024
    "&Administración",     // 10025
    "&Indicadores",        // 10026
};

} // namespace

std::string ModuleCaption(std::int32_t index)
{
    // Both bounds come from the array's size, so an index of 0, a negative one or one above 26
    // yields an empty string instead of a read outside the table.
    if (index < 1 || index > static_cast<std::int32_t>(ModuleCaptions.size())) return {};
    // Index 1 maps to element 0: ModuleCaption(5) takes "C&ontabilidad" and returns
    // "Contabilidad".
    return RemoveAmpersands(ModuleCaptions[static_cast<std::size_t>(index) - 1]);
}

} // namespace kv::launcher

namespace kv::launcher {

// Needs no session, since it reads only the fixed table.
std::string TMenuAdapterTalvo::GetModuleCaption(std::int32_t index) { return ModuleCaption(index); }

} // namespace kv::launcher
