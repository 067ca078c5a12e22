/*
 * Turns module numbers and first-level folder texts into indices of the main window's image list.
 * Module pictures are fixed cases plus one contiguous range, and folder pictures come from a table
 * matched by exact lower-case text.
 */
#include "launcher/ui/MenuImages.h"

#include "runtime/text/Text.h"

#include <string>
#include <utility>

namespace kv::launcher {

namespace {

// Branch picture that replaces the imports picture (10) in module 13; the table itself never
// yields 23.
constexpr int ImportsInModule13 = 23;

// Folder texts in lower case and their branch pictures.
constexpr std::pair<std::string_view, int> FolderImages[] = {
    {"actual", 0},
    {"anterior", 1},
    {"archivos", 2},
    {"asientos", 3},
    {"comprobantes", 4},
    {"consultas", 5},
    {"cuentas corrientes", 6},
    {"cuenta corriente", 6},
    {"exportaciones", 7},
    {"facturación", 8},
    {"gestión fondos", 9},
    {"gestión tesorería", 9},
    {"fondos", 9},
    {"tesorería", 9},
    {"importaciones", 10},
    {"informes", 11},
    {"reportes y análisis", 11},
    {"integración con centralizador", 12},
    {"integración", 12},
    {"liquidación", 13},
    {"movimientos", 14},
    {"análisis multidimensional", 15},
    {"análisis de gestión", 15},
    {"novedades especiales", 16},
    {"novedades", 17},
    {"ordenes de compra", 18},
    {"pedidos", 19},
    {"procesos periódicos", 20},
    {"procesos diarios", 21},
    {"sucursales", 22},
    {"configuración", 24},
    {"salón", 25},
    {"cotizaciones", 26},
    {"solicitudes de compra", 26},
    {"procesamiento manual", 28},
    {"procesos manuales", 28},
    {"panel de comando", 29},
    {"tablas generales", 30},
    {"empresa", 31},
    {"empleados", 32},
    {"datos contables", 33},
    {"auditoría", 34},
    {"fichadas", 35},
    {"partes diarios", 36},
};

} // namespace

int ModuleImageIndex(std::int32_t moduleNumber, bool talvoPlatform)
{
    // Widened to 64 bits so adding 10000 cannot overflow at the top of the int32 range. Example:
    // module 7 outside Talvo becomes 10007, then 10007 - 10001 + 6 = 12.
    const std::int64_t number = talvoPlatform ? moduleNumber : std::int64_t{moduleNumber} + 10000;
    switch (number) {
    case 6: return 0;
    case 8: return 1;
    case 9: return 2;
    case 11: return 3;
    case 30: return 4;
    case 51: return 5;
    default: break;
    }
    // 10001..10024 maps to 6..29; with the six fixed cases this fills all 30 module pictures.
    if (number >= 10001 && number <= 10024) return static_cast<int>(number - 10001) + 6;
    return NoModuleImage;
}

int FolderImageIndex(std::string_view text, std::int32_t moduleNumber)
{
    const std::string lowered = text::lower(text);
    // Empty text matches no entry, so it returns early.
    if (lowered.empty()) return NoFolderImage;
    // First exact match wins; alias texts share one picture, as both "fondos" and "tesorería" map
    // to 9.
    for (const auto& [folder, image] : FolderImages) {
        if (folder != lowered) continue;
        return image == 10 && moduleNumber == 13 ? ImportsInModule13 : image;
    }
    return NoFolderImage;
}

bool HasSecondLevelFolderImages(std::int32_t moduleNumber)
{
    return moduleNumber == 10007;
}

} // namespace kv::launcher
