/*
 * Checks the generated tables that componentTextTables() returns, looking only at the data and
 * never at any translator. One test pins each table's row count, pack total, English-list mode,
 * number of Spanish texts equal to their English, and number of reset rows, in the order the
 * tables are listed. The others check that ids are unique and carry their table's prefix, compare
 * selected rows byte for byte (including the first and last row of each table), and check that
 * every Spanish text keeps the English placeholders in order. tableOf and countIf are the lookup
 * and counting helpers these tests share.
 */
#include "uikit/translate/components/ComponentTextTables.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

// Finds a table by its translator name with a linear search; the name must match exactly.
const ComponentTextTable& tableOf(std::string_view translator)
{
    for (const ComponentTextTable& table : componentTextTables())
        if (table.translator == translator) return table;
    // An unknown name throws instead of falling back to some other table. gtest reports the
    // exception as a failure of the calling test, so a misspelt translator in a case cannot check
    // the wrong rows.
    throw std::runtime_error("no table " + std::string(translator));
}

// The predicate gets each row in table order; the result counts the rows for which it returns
// true.
int countIf(const ComponentTextTable& table, auto predicate)
{
    int n = 0;
    for (const ComponentText& text : table.texts) n += predicate(text) ? 1 : 0;
    return n;
}

// Each table's size, its share of the pack, its English list, its texts equal to the English and its
// reset entries; the complete ones give a reason for nothing, the partial ones for their absent rows.
TEST(ComponentTextTables, CountsPerTable) {
    // rows is the table's own row count, packTotal is the size of the whole resource pack it comes
    // from, equal counts Set rows whose Spanish text equals the English one, and resets counts
    // Reset rows. For example, TdxExtCtrlsStrsTranslate has 2 rows out of 55, both resets, and
    // English mode Nothing.
    struct Case { std::string_view translator; std::size_t rows, packTotal; EnglishList english; int equal, resets; };
    const std::vector<Case> cases{
        {"TdxNavBarConstsTranslate", 7, 7, EnglishList::WrittenOut, 0, 0},
        {"TcxPivotGridStrsTranslate", 46, 46, EnglishList::WrittenOut, 2, 0},
        {"TdxPSResTranslate", 80, 1252, EnglishList::WrittenOut, 8, 0},
        {"TdxExtCtrlsStrsTranslate", 2, 55, EnglishList::Nothing, 0, 2},
        {"TcxGridStrsTranslate", 90, 90, EnglishList::ResetAll, 6, 1},
        {"TcxLibraryStrsTranslate", 5, 5, EnglishList::ResetAll, 0, 0},
        {"TcxExportStrsTranslate", 19, 19, EnglishList::ResetAll, 0, 0},
        {"TcxEditConstsTranslate", 74, 123, EnglishList::ResetAll, 1, 0},
        {"TdxBarManagerTranslate", 59, 171, EnglishList::ResetAll, 1, 0},
        {"TcxFilterControlStrsTranslate", 33, 33, EnglishList::ResetAll, 3, 0},
        {"TcxFilterConstsTranslate", 50, 50, EnglishList::ResetAll, 0, 0},
    };
    // The count is asserted first so that indexing componentTextTables()[i] stays in range. The
    // cases must be listed in the same order the tables are returned.
    ASSERT_EQ(componentTextTables().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const ComponentTextTable& table = componentTextTables()[i];
        SCOPED_TRACE(std::string(c.translator));
        EXPECT_EQ(table.translator, c.translator);
        EXPECT_EQ(table.texts.size(), c.rows);
        EXPECT_EQ(table.packTotal, c.packTotal);
        EXPECT_EQ(table.english, c.english);
        // Only Set rows count here. For TcxGridStrsTranslate the 6 equal texts are separate from
        // its 1 reset row, whose Spanish side is empty.
        EXPECT_EQ(countIf(table, [](auto& t) { return t.kind == TextKind::Set && t.spanish == t.english; }), c.equal);
        EXPECT_EQ(countIf(table, [](auto& t) { return t.kind == TextKind::Reset; }), c.resets);
        // A table must give a reason for its absent rows exactly when it is partial. NavBar has 7
        // of 7 rows, so absentWhy is empty; TdxPSResTranslate has 80 of 1252, so absentWhy must
        // not be empty.
        EXPECT_EQ(table.absentWhy.empty(), c.rows == c.packTotal);
    }
}

// Ids are unique over all tables and carry their table's name; reset entries have no Spanish side.
TEST(ComponentTextTables, IdsAreUniqueAndNamedAfterTheirTable) {
    // One set for all tables, so an id repeated in two different tables also fails. The
    // string_views point into the static table data, which outlives the set.
    std::set<std::string_view> ids;
    for (const ComponentTextTable& table : componentTextTables()) {
        // The prefix runs up to and including the first dot of the table's first id, for example
        // "filterConditions.". This needs a non-empty table, which the counts test guarantees. If
        // the first id had no dot, find would return npos, npos + 1 would wrap to 0, and the
        // prefix would be empty.
        const std::string prefix = std::string(table.texts.front().id.substr(0, table.texts.front().id.find('.') + 1));
        for (const ComponentText& text : table.texts) {
            // insert returns false as its second value when the id is already in the set, which
            // marks a duplicate.
            EXPECT_TRUE(ids.insert(text.id).second) << text.id;
            EXPECT_TRUE(text.id.starts_with(prefix)) << text.id;
            // An id must have a name after the prefix, so "navBar." alone would fail.
            EXPECT_GT(text.id.size(), prefix.size()) << text.id;
            // A reset row restores the own English text, so any Spanish text stored on it would
            // never be used.
            if (text.kind == TextKind::Reset) {
                EXPECT_TRUE(text.spanish.empty()) << text.id;
            }
        }
    }
}

// The telling rows, byte for byte, typos and marks included; the first and last row of each table
// pin the order.
TEST(ComponentTextTables, TellingRowsByteForByte) {
    struct Row { std::string_view translator; std::size_t index; std::string_view english, spanish; };
    // Each table contributes its first and last row (for example NavBar rows 0 and 6 of 7), so any
    // reordering, insertion or removal breaks a pin. The Spanish texts are compared exactly as
    // stored.
    const std::vector<Row> rows{
        {"TdxNavBarConstsTranslate", 0, "Configure buttons", "Configurar botones"},
        {"TdxNavBarConstsTranslate", 6, "&Add or Remove Buttons", "&Agregar o quitar botones"},
        {"TcxLibraryStrsTranslate", 0, "Can't create the registry key: \\%s", "No se puede crear la clave de registro: \\%s"},
        {"TcxLibraryStrsTranslate", 4, "Can't create the Style Repository", "No se puede crear el Repositorio de Estilos"},
        {"TcxExportStrsTranslate", 0, "Unsupported export type: %1", "Tipo de exportación no soportado: %1"},
        {"TcxExportStrsTranslate", 5, "Export to text format (*.txt)", "Exportar a archivoo de texto (*.txt)"},
        {"TcxExportStrsTranslate", 11, "The column index %d out of bounds", "El ínndice de la columna %d está fuera de rango"},
        {"TcxExportStrsTranslate", 12, "The row index %d out of bounds", "El ídice de la fila %d está fuera de rango"},
        {"TcxExportStrsTranslate", 18, "False", "Falso"},
        {"TcxFilterControlStrsTranslate", 0, "AND", "Y"},
        {"TcxFilterControlStrsTranslate", 19, "AND", "Y"},
        {"TcxFilterControlStrsTranslate", 29, "OK", "&Aceptar"},
        {"TcxFilterControlStrsTranslate", 32, "Filters (*.flt)|*.flt", "Filtros (*.flt)|*.flt"},
        {"TcxPivotGridStrsTranslate", 0, "Data", "Datos"},
        {"TcxPivotGridStrsTranslate", 1, "Drop Filter Fields Here", "Arraste aquí los campos para Filtros"},
        {"TcxPivotGridStrsTranslate", 6, "<No data to display>", "<No hay datos para mostrar>"},
        {"TcxPivotGridStrsTranslate", 29, "Qtr %d", "%dº Trimestre"},
        {"TcxPivotGridStrsTranslate", 45, "Hide Field List", "Ocultar lista de campos"},
        {"TcxFilterConstsTranslate", 0, "equals", "es igual a"},
        {"TcxFilterConstsTranslate", 35, "or", "ó"},
        {"TcxFilterConstsTranslate", 49, "(NonBlanks)", "(No Blancos)"},
        {"TcxGridStrsTranslate", 0, "You cannot create recursive levels", "No se pueden crear niveles recursivos"},
        {"TcxGridStrsTranslate", 2, "Delete record?", "¿Elimina el registro?"},
        {"TcxGridStrsTranslate", 4, "<No data to display>", "<No hay información para mostrar>"},
        {"TcxGridStrsTranslate", 74, "Default", "Defecto"},
        {"TcxGridStrsTranslate", 88, "Missing an intermediary component!\r\nPlease add a %s component to the form.",
         "Falta un componente intermediario\r\nPor favor agregue un componente %s al formulario."},
        {"TcxGridStrsTranslate", 89, "ExtLookupComboBox|Represents an ultra-advanced lookup using the QuantumGrid as its drop down control", ""},
        {"TcxEditConstsTranslate", 0, "Cancel", "Cancelar"},
        {"TcxEditConstsTranslate", 12, "True", "Verdadero"},
        {"TcxEditConstsTranslate", 73, "BlobEdit|Represents the BLOB editor", "BlobEdit|Representa un editor BLOB"},
        {"TdxBarManagerTranslate", 0, "Select value", "Seleccione un valor"},
        {"TdxBarManagerTranslate", 3, "OK", "Aceptar"},
        {"TdxBarManagerTranslate", 58, "Rename...", "Renombar..."},
        {"TdxPSResTranslate", 0, "OK", "Aceptar"},
        {"TdxPSResTranslate", 48, "\"", "\""},
        {"TdxPSResTranslate", 77, "October", "Ocutbre"},
        {"TdxPSResTranslate", 79, "December", "Diciembre"},
        {"TdxExtCtrlsStrsTranslate", 0, "Black", ""},
        {"TdxExtCtrlsStrsTranslate", 1, "Window Text", ""},
    };
    for (const Row& row : rows) {
        const ComponentTextTable& table = tableOf(row.translator);
        // The index is checked with ASSERT before texts[row.index] is read, so a case past the end
        // stops that test instead of reading out of bounds.
        ASSERT_LT(row.index, table.texts.size()) << row.translator;
        EXPECT_EQ(table.texts[row.index].english, row.english) << row.translator << " " << row.index;
        EXPECT_EQ(table.texts[row.index].spanish, row.spanish) << row.translator << " " << row.index;
    }
    // The texts are UTF-8: the opening question mark is the two bytes C2 BF.
    EXPECT_EQ(tableOf("TcxGridStrsTranslate").texts[2].spanish.substr(0, 2), "\xC2\xBF");
}

// Placeholders (%s, %d, %1) keep their kind and order in every Spanish text: a text filled with the
// English arguments can never ask for a missing or mistyped one.
TEST(ComponentTextTables, SpanishKeepsThePlaceholders) {
    // The pattern matches %s, %d and %1 to %9, but not %0 or a lone %. So "Qtr %d" and "%dº
    // Trimestre" both yield the list ["%d"].
    const std::regex placeholder("%[sd1-9]");
    // The string_view is copied into s because the regex iterators walk std::string iterators, and
    // s must outlive them; each match is copied out as a string before s goes away.
    auto placeholders = [&](std::string_view text) {
        std::vector<std::string> found;
        std::string s(text);
        for (auto it = std::sregex_iterator(s.begin(), s.end(), placeholder); it != std::sregex_iterator(); ++it)
            found.push_back(it->str());
        return found;
    };
    int withPlaceholders = 0;
    for (const ComponentTextTable& table : componentTextTables())
        for (const ComponentText& text : table.texts) {
            // Reset rows have no Spanish text to compare, so they are skipped.
            if (text.kind != TextKind::Set) continue;
            // The two vectors compare count, kind and order together, so "%s ... %d" against "%d
            // ... %s" fails.
            EXPECT_EQ(placeholders(text.spanish), placeholders(text.english)) << text.id;
            withPlaceholders += placeholders(text.english).empty() ? 0 : 1;
        }
    // Requires more than 20 Set rows with placeholders, so the comparison above cannot pass only
    // because the tables hold none.
    EXPECT_GT(withPlaceholders, 20);
}

} // namespace
} // namespace kv
