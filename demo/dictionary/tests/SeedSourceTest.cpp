/*
 * Checks the dictionary seed parser against small sources. Table and column names come back in the
 * dictionary's own spelling whatever their case, cells are trimmed, and the cells NULL,
 * cifrar(...) and '' are told apart. CRLF line ends are accepted. Malformed sources, and names the
 * dictionary lacks, raise Exception with a message that names the line it came from.
 */
#include "demo/dictionary/SeedSource.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv::demo {
namespace {

TEST(SeedSource, ReadsTablesRowsAndSpecialCells)
{
    const auto tables = ParseSeed("# comentario\n"
                                  "[usuario]\n"
                                  "idusuario | NombreUsuario | IdDominioCuenta | Clave | NombreCompleto\n"
                                  "  7 |  ana maría  | NULL | cifrar(se cret) | ''\n"
                                  "\n"
                                  "[DatoFijo]\r\n"
                                  "Version\r\n"
                                  "1.0.0\r\n");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, "Usuario");
    // "idusuario" comes back as "IdUsuario": names are matched to the dictionary without regard to
    // case.
    EXPECT_EQ(tables[0].columns, (std::vector<std::string>{"IdUsuario", "NombreUsuario", "IdDominioCuenta", "Clave", "NombreCompleto"}));
    ASSERT_EQ(tables[0].rows.size(), 1u);
    const auto& row = tables[0].rows[0];
    EXPECT_EQ(row[0].text, "7");
    // Spaces around a cell are trimmed but inner ones are kept, so "  ana maría  " reads as "ana
    // maría" and cifrar(se cret) keeps "se cret".
    EXPECT_EQ(row[1].text, "ana maría");
    EXPECT_EQ(row[2].kind, SeedValue::Kind::Null);
    EXPECT_EQ(row[3].kind, SeedValue::Kind::Cipher);
    EXPECT_EQ(row[3].text, "se cret");
    EXPECT_EQ(row[4].kind, SeedValue::Kind::Text);
    // '' is an explicit empty text, not NULL.
    EXPECT_EQ(row[4].text, "");
    EXPECT_EQ(tables[1].rows.at(0).at(0).text, "1.0.0");
}

TEST(SeedSource, MistakesNameTheirLine)
{
    struct Case { const char* source; const char* expected; };
    for (auto c : std::vector<Case>{
             {"1 | 2\n", "Línea 1 "},
             {"[Usuarios]\n", "Línea 1 de la fuente del diccionario: el diccionario no tiene la tabla Usuarios."},
             {"[Usuario\n", "Línea 1 "},
             {"\n[Usuario]\nIdUsuario | Nombre\n", "Línea 3 de la fuente del diccionario: la tabla Usuario no tiene la columna Nombre."},
             {"[Usuario]\nIdUsuario | NombreUsuario\n1 | ana | sobra\n", "Línea 3 "},
             {"[Usuario]\nIdUsuario | NombreUsuario\nuno | ana\n", "la columna IdUsuario espera un número entero y tiene \"uno\""},
             {"[Usuario]\nIdUsuario | NombreUsuario\n1.5 | ana\n", "espera un número entero"},
         }) {
        try {
            ParseSeed(c.source);
            // Reaching this line means the source was accepted, which fails the case; a throw of
            // another type escapes the loop and fails the test.
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace kv::demo
