/*
 * Checks the functions that read and fill the process-wide component texts. formatComponentText
 * fills %s and %d with its arguments in the current language, fillPositional fills %1 to %9 by
 * argument number, and componentText and formatComponentText throw ResourceStringError for an
 * unknown id. translateComponentTexts and Translate change state shared by the whole process, so
 * each test that needs Spanish calls translateComponentTexts itself instead of relying on test
 * order.
 */
#include "uikit/translate/components/ComponentTexts.h"

#include "uikit/translate/components/ComponentTranslators.h"
#include "uikit/translate/components/ResourceStrings.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Texts with %s and %d are filled by Format, the Spanish quarter with its moved placeholder included.
TEST(ComponentTexts, FormatFillsTheCurrentText) {
    // A translator may have been switched to English by another test, so start-up runs again here
    // to put the Spanish texts back.
    translateComponentTexts();
    EXPECT_EQ(formatComponentText("pivotGrid.quarter", {3}), "3º Trimestre");
    EXPECT_EQ(formatComponentText("library.cantCreateTheRegistryKey", {"Software"}),
              "No se puede crear la clave de registro: \\Software");
    // The three arguments fill the three %s markers in order, which gives "Ventas para Enero es
    // 12".
    EXPECT_EQ(formatComponentText("grid.chartValueHint", {"Ventas", "Enero", "12"}), "Ventas para Enero es 12");
    EXPECT_EQ(formatComponentText("grid.missingIntermediary", {"TcxGridDBTableView"}),
              "Falta un componente intermediario\r\nPor favor agregue un componente TcxGridDBTableView al formulario.");
    // The one-argument Translate acts on the process texts, and language 1 brings the pivot grid's
    // English back, so the same id now formats as "Qtr 3". The pivot grid stays English for any
    // later test in the process that does not re-run start-up.
    TcxPivotGridStrsTranslate().Translate(1);
    EXPECT_EQ(formatComponentText("pivotGrid.quarter", {3}), "Qtr 3");
}

TEST(ComponentTexts, UnknownIdIsAnError) {
    // An undeclared id and an empty id are both errors, not empty texts.
    EXPECT_THROW(componentText("grid.noSuchText"), ResourceStringError);
    EXPECT_THROW(formatComponentText("", {1}), ResourceStringError);
}

TEST(ComponentTexts, PositionalPlaceholders) {
    struct Case { std::string_view text; std::vector<std::string> args; std::string_view filled; };
    // %n takes the nth argument, counting from 1, so "%2 antes que %1" with {"a", "b"} gives "b
    // antes que a". A marker with no matching argument stays as it is.
    const std::vector<Case> cases{
        {"Tipo de exportación no soportado: %1", {"XLSX"}, "Tipo de exportación no soportado: XLSX"},
        {"%2 antes que %1", {"a", "b"}, "b antes que a"},
        {"%1 y %3", {"a"}, "a y %3"},                  // no third argument: the marker stays
        {"100% y %0 y %s", {"a"}, "100% y %0 y %s"},   // not a positional marker
        {"termina en %", {"a"}, "termina en %"},
        {"%1%1", {"%1"}, "%1%1"},                      // an argument is never filled again
    };
    for (const Case& c : cases) EXPECT_EQ(fillPositional(c.text, c.args), c.filled) << c.text;
    // The Spanish export text (row 0 of TcxExportStrsTranslate) uses %1, so it is filled by
    // fillPositional rather than by Format.
    translateComponentTexts();
    EXPECT_EQ(fillPositional(componentText("export.unsupportedExportType"), {"PDF"}),
              "Tipo de exportación no soportado: PDF");
}

} // namespace
} // namespace kv
