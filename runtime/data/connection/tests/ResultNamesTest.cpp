/*
 * Checks that StatementSpellings, built from a statement's text, maps the result name a driver
 * reports back to the spelling the statement wrote.
 */
#include "runtime/data/connection/ResultNames.h"

#include <gtest/gtest.h>

namespace kv::connection_detail {
namespace {

TEST(StatementSpellings, ResultNamesReadAsTheStatementWroteThem)
{
    struct Case {
        const char* sql;
        const char* driverName;
        const char* spelled;
    };
    // Only bare names outside literals and comments count; a name the text lacks, or one written
    // in double quotes, keeps the driver's spelling, and count(*) gives count because the text
    // spells it so.
    for (auto c : std::vector<Case>{
             {"SELECT Nombre, CodCli AS NumCliente FROM Clientes", "numcliente", "NumCliente"},
             {"select Nombre from T", "nombre", "Nombre"},
             {"SELECT 'Nombre' AS x, nombre FROM T", "nombre", "nombre"},   // text in quotes is no name
             {"SELECT a /* Total */ AS Total -- TOTAL\n FROM T", "total", "Total"},
             {"SELECT [Fecha Alta] FROM T", "fecha alta", "Fecha Alta"},
             {"SELECT count(*) FROM T", "count", "count"},
             {"SELECT \"MiXto\" FROM T", "MiXto", "MiXto"},                // quoted: as the driver says
             {"SELECT x FROM T", "y", "y"},                                // not in the text
             {"SELECT Año FROM T", "año", "Año"},
         }) {
        EXPECT_EQ(StatementSpellings(c.sql).spell(c.driverName), c.spelled) << c.sql;
    }
}

} // namespace
} // namespace kv::connection_detail
