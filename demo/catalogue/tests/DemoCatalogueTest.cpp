// The catalogue file built for the demo installation, read as the result transport reads it.

#include "demo/catalogue/CatalogueSource.h"
#include "platform/result/TVarResult.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kv {
namespace {

const std::filesystem::path kCatalogue = KV_DEMO_CATALOGUE;

// Parses the source with the same parser the generator uses, so an invalid source fails the test
// by throwing.
std::vector<demo::CatalogueEntry> sourceEntries()
{
    std::ifstream in(KV_DEMO_CATALOGUE_SOURCE);
    std::ostringstream text;
    text << in.rdbuf();
    return demo::ParseCatalogueSource(text.str());
}

TEST(DemoCatalogue, HoldsEveryCodeOfTheSourceWithItsText)
{
    const auto entries = sourceEntries();
    // Guards against an empty or truncated source passing trivially.
    ASSERT_GT(entries.size(), 150u);
    for (const auto& e : entries) {
        auto r = TVarResult::CreateFromCatalogue(kCatalogue, "Demo", "Prueba", e.code, "", "");
        EXPECT_FALSE(e.message.empty()) << e.code;
        // Messages containing '%' take arguments, and none are passed here, so only messages
        // without '%' are compared word for word.
        if (e.message.find('%') == std::string::npos) {
            EXPECT_EQ(r->Message, e.message) << e.code;
        }
        // A row without an error type must come out as 0.
        EXPECT_EQ(r->ErrorType, e.errorType.value_or(0)) << e.code;
        EXPECT_FALSE(r->Title.empty()) << e.code;
    }
}

TEST(DemoCatalogue, TextsTheSystemQuotesComeOutWordForWord)
{
    struct Case { std::int32_t code; const char* arguments; const char* message; char event; };
    // Arguments are passed as one string, with several values joined by '~'.
    for (const Case& c : std::vector<Case>{
             {165, "12a", "El valor ingresado 12a no es de tipo numérico", '\0'},
             {1248, "fecha~31/02/2024", "La fecha 31/02/2024 ingresada es inválida", '\0'},
             {1301, "del período", "El formato del período ingresado es invalido.", '\0'},
             {1270, "", "La fecha está fuera del rango admitido por la base de datos.", '\0'},
             {1300, "", "El campo no permite fecha vacia.", '\0'},
             {1253, "", "El valor ingresado es incorrecto", '\0'},
             {1000, "", "Se detectó una situación inesperada. Por favor comuníquese con el administrador del sistema.", 'T'},
             {1016, "ACME", "El usuario no pertenece a la empresa ACME.", 'L'},
             {1344, "", "No se encuentra disponible ayuda para este ítem.", '\0'},
             {1476, "Ventas.chm", "No se encontró el archivo de ayuda (Ventas.chm)", '\0'},
             {1477, "", "No hay un visor de ayuda configurado. Indique el programa que muestra la ayuda en la variable de entorno KOVEX_HELP_VIEWER.", '\0'},
             {149, "Nombre~Base.dbo.Cliente", "Falta un valor obligatorio: la columna Nombre no admite valores vacíos.", 'T'},
         }) {
        auto r = TVarResult::CreateFromCatalogue(kCatalogue, "", "", c.code, "", c.arguments);
        EXPECT_EQ(r->Message, c.message) << c.code;
        EXPECT_EQ(r->EventType, c.event) << c.code;
    }
}

TEST(DemoCatalogue, UnknownCodesFallBackToZeroAndThousand)
{
    // Both codes are absent from the catalogue yet get different texts; the 57000 one equals code
    // 1000's message checked above.
    EXPECT_EQ(TVarResult::CreateFromCatalogue(kCatalogue, "", "", 57000, "", "")->Message,
              "Se detectó una situación inesperada. Por favor comuníquese con el administrador del sistema.");
    EXPECT_EQ(TVarResult::CreateFromCatalogue(kCatalogue, "", "", 999, "", "")->Message,
              "Se produjo un error no catalogado en el sistema.");
}

} // namespace
} // namespace kv
