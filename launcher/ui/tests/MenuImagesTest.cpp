// Module and folder pictures by number and text.

#include "launcher/ui/MenuImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::launcher {
namespace {

// The Talvo platform numbers its modules as the table does; the other platform 10000 lower.
TEST(MenuImages, ModulePictureByNumber)
{
    // An image of -1 means the module has no picture.
    struct Case { std::int32_t module; bool talvo; int image; };
    // On Talvo, 10001 gives 6 and 10024 gives 29, one picture per number in between (10007 gives
    // 12); 10000 and 10025 fall outside. On the other platform, 6 gives 11 like Talvo's 10006, and
    // -9994 plus 10000 is Talvo's 6, giving 0.
    for (const Case& c : std::vector<Case>{
             {6, true, 0}, {8, true, 1}, {9, true, 2}, {11, true, 3}, {30, true, 4}, {51, true, 5},
             {10001, true, 6}, {10007, true, 12}, {10024, true, 29}, {10025, true, -1}, {10000, true, -1},
             {7, true, -1}, {0, true, -1},
             {1, false, 6}, {24, false, 29}, {6, false, 11}, {25, false, -1}, {-9994, false, 0}}) {
        // Streaming the number and flag names the failing case.
        EXPECT_EQ(ModuleImageIndex(c.module, c.talvo), c.image) << c.module << " talvo " << c.talvo;
    }
}

// Texts are compared in Unicode lower case, accents and ñ included; module 13's imports differ.
TEST(MenuImages, FolderPictureByText)
{
    // Texts that match no entry give 255: here an unaccented spelling, a leading blank, the empty
    // text and an unknown word.
    struct Case { const char* text; std::int32_t module; int image; };
    // The whole text must match: "Facturacion" without its accent and " Actual" with a leading
    // blank miss. Two spellings, "Cuenta Corriente" and "Cuentas corrientes", share picture 6.
    // "Importaciones" gives 10 in module 10001 but 23 in module 13.
    for (const Case& c : std::vector<Case>{
             {"Actual", 10001, 0}, {"ARCHIVOS", 10001, 2}, {"Cuenta Corriente", 10001, 6},
             {"Cuentas corrientes", 10001, 6}, {"FACTURACIÓN", 10001, 8}, {"Gestión Tesorería", 10001, 9},
             {"Tesorería", 10001, 9}, {"Importaciones", 10001, 10}, {"Importaciones", 13, 23},
             {"Exportaciones", 13, 7}, {"Reportes y Análisis", 10001, 11}, {"Integración", 10001, 12},
             {"ANÁLISIS MULTIDIMENSIONAL", 10001, 15}, {"Novedades especiales", 10001, 16},
             {"Novedades", 10001, 17}, {"Procesos periódicos", 10001, 20}, {"Configuración", 10001, 24},
             {"SALÓN", 10001, 25}, {"Solicitudes de compra", 10001, 26}, {"Procesos manuales", 10001, 28},
             {"Panel de comando", 10001, 29}, {"Tablas generales", 10001, 30}, {"Empresa", 10001, 31},
             {"Auditoría", 10001, 34}, {"Partes diarios", 10001, 36},
             {"Facturacion", 10001, 255}, {" Actual", 10001, 255}, {"", 10001, 255}, {"Ventas", 10001, 255}}) {
        // Streaming the text and module names the failing case.
        EXPECT_EQ(FolderImageIndex(c.text, c.module), c.image) << c.text << " in " << c.module;
    }
}

// Checks 10007 against its neighbour 10001 and the low number 7.
TEST(MenuImages, OnlyModule10007MarksTheSecondLevel)
{
    EXPECT_TRUE(HasSecondLevelFolderImages(10007));
    EXPECT_FALSE(HasSecondLevelFolderImages(10001));
    EXPECT_FALSE(HasSecondLevelFolderImages(7));
}

} // namespace
} // namespace kv::launcher
