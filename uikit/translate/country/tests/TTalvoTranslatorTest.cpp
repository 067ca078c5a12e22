#include "uikit/translate/country/TTalvoTranslator.h"

#include "uikit/translate/country/WordingTable.h"
#include "runtime/text/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kv::uikit {
namespace {

constexpr int AR = TTalvoTranslator::kArgentine;
constexpr int CL = TTalvoTranslator::kChilean;

std::string translate(std::string_view caption, int column) { return TTalvoTranslator::Translate(caption, -1, column); }

bool holdsDelimiter(std::string_view key)
{
    return TTalvoTranslator::NextToken(key).position != std::string_view::npos;
}

std::string capitalised(std::string_view key)
{
    std::string s = text::asciiLower(key);
    s.front() = text::asciiUpper(s.substr(0, 1)).front();
    return s;
}

// Every key is found however a designer cases it (a to z), first in a caption or later, and gives
// its column's wording. The case the result shows is pinned by the rows of the next test; here the
// result must equal the wording under Unicode case folding, an independent rule.
TEST(CountryWording, EveryKeyMatchesInAnyCaseAndPosition)
{
    for (const WordingRow& row : WordingTable()) {
        if (holdsDelimiter(row.key))
            continue;   // split by the caption itself: see KeyWithADelimiterIsNeverMatched
        for (int column : {AR, CL}) {
            const std::string wording = text::trimRight(column == AR ? row.argentine : row.chilean);
            for (const std::string& written : {text::asciiLower(row.key), capitalised(row.key), text::asciiUpper(row.key)}) {
                const std::string first = translate(written, column);
                EXPECT_EQ(text::fold(first), text::fold(wording)) << row.key << " as " << written << ", column " << column;
                const std::string later = translate("Ver " + written, column);
                ASSERT_TRUE(later.starts_with("Ver ")) << later;
                EXPECT_EQ(text::fold(later.substr(4)), text::fold(wording))
                    << row.key << " as later " << written << ", column " << column;
            }
        }
    }
}

TEST(CountryWording, CaptionsTakeTheWordingInTheCaseTheyShow)
{
    struct Case {
        std::string caption;
        int column;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // The worked results.
        {"Provincia:", CL, "Región:"},
        {"provincias", CL, "regiones"},
        {"Teléfono", CL, "Fono"},
        {"Tel.", CL, "Fon."},
        {"Cuit", CL, "R.U.T."},
        {"Cuit", AR, "C.U.I.T."},
        {"S.A.C.", CL, "Aguinaldo"},
        {"Pago S.A.C.", CL, "Pago aguinaldo"},
        {"_A.R.T.Mayus", CL, "MUTUAL"},
        {"talvo", CL, "Talvo"},
        {"talvo", AR, "Talvo"},
        // Capitals raise the accented vowels too; only a to z are ignored when matching.
        {"PROVINCIA", CL, "REGIÓN"},
        {"PROVINCIA", AR, "PROVINCIA"},
        {"TELÉFONO", CL, "TELÉFONO"},
        {"teléfono", CL, "fono"},
        {"DIFERENCIACN", CL, "PÉRDIDAS/GANANCIAS"},
        {"diferenciacn", CL, "pérdidas/ganancias"},
        // A wording that is an abbreviation is in capitals; a written abbreviation keeps the table's case
        // after the first word.
        {"mopre", CL, "U.F."},
        {"cuil", CL, "R.U.T."},
        {"a.r.t.", CL, "Mutual"},
        {"Con a.r.t.", CL, "Con Mutual"},
        {"Nro. C.U.I.T.", CL, "Nro. R.U.T."},
        {"Remun.", CL, "Impon."},
        {"sac", CL, "aguinaldo"},
        // "_" keys as written; a word without letters keeps the table's case.
        {"_ZONA_DGI", CL, "Zona de trabajo PreviRed"},
        {"_TalvoCN", AR, "&Contabilidad Talvo"},
        {"_TalvoCN", CL, "Contabilidad Pro"},
        {"_TextoMsgIndicesCl", AR, ""},
        {"_TextoMsgIndicesCl", CL, " y en los parámetros de Sueldos para el certificado de renta"},
        {"##-########-#;1;", CL, "###.###.###-c;1;"},
        {"DESDE_$", CL, "DESDE $"},
        // The product name.
        {"Brumo", CL, "Talvo"},
        {"BRUMO", CL, "Talvo"},
        {"_BrumoTalvo", CL, "Talvo"},
        {"Brumo", AR, "Brumo"},
        // An identical wording is returned as it is.
        {"Provincia", AR, "Provincia"},
        // Phrases: delimiters come through, each word is translated on its own.
        {"Datos de la Provincia, Localidad (Tel)", CL, "Datos de la Región, Comuna (Fon)"},
        {"Provincia\r\nLocalidad", CL, "Región\r\nComuna"},
        {"Obra Social", CL, "Obra Social"},
        {"ObraSocial", CL, "Isapre"},
        {"  Provincia::", CL, "  Región::"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translate(c.caption, c.column), c.expected) << c.caption << ", column " << c.column;
}

// What holds no table word comes back byte for byte: blanks, line breaks, punctuation, a lone CR or
// LF (which stays inside its word), tabs and bytes that are not UTF-8.
TEST(CountryWording, CaptionsWithoutTableWordsComeBackUnchanged)
{
    for (const std::string caption : {"", " ", "Nro. de cuenta:", "a, b ,c", "Provincia\nLocalidad", "Tel\r",
                                      "Hola\t", "(x)(y)::  ,", "Buenos Aires", "\xFF\xC3 Nro.\x80", "Leyenda impresión (ganancias)",
                                      ".", "ñandú"}) {
        EXPECT_EQ(translate(caption, CL), caption);
        EXPECT_EQ(translate(caption, AR), caption);
    }
}

TEST(CountryWording, KeyWithADelimiterIsNeverMatched)
{
    EXPECT_EQ(translate("LeyendaImpresión(ganancias)", CL), "LeyendaImpresión(ganancias)");
    EXPECT_EQ(TTalvoTranslator::Lookup("LeyendaImpresión(ganancias)", CL), "Leyenda impresión (impuesto único)");
}

TEST(CountryWording, WidthModeChangesNothing)
{
    for (int width : {-1, 0, 5, 1000})
        EXPECT_EQ(TTalvoTranslator::Translate("Provincia, Tel.", width, CL), "Región, Fon.");
}

TEST(CountryWording, OnlyTheTwoWordingColumnsExist)
{
    for (int column : {-1, 0, 3})
        EXPECT_THROW(translate("Provincia", column), std::invalid_argument) << column;
}

TEST(CountryWording, DelimitersAreFoundEarliestFirst)
{
    struct Case {
        std::string text;
        std::size_t position;
        std::string delimiter;
    };
    const std::vector<Case> cases = {
        {"a:b c", 1, ":"},  {"ab c:d", 2, " "},  {"a\r\nb", 1, "\r\n"}, {"x(y)", 1, "("},
        {"x)y", 1, ")"},    {"x,y", 1, ","},     {"a\rb\nc", std::string_view::npos, ""},
        {"", std::string_view::npos, ""},
    };
    for (const Case& c : cases) {
        const auto token = TTalvoTranslator::NextToken(c.text);
        EXPECT_EQ(token.position, c.position) << c.text;
        EXPECT_EQ(token.text, c.delimiter) << c.text;
    }
}

TEST(CountryWording, DottedAbbreviations)
{
    for (const auto& [text, abbreviation] : std::vector<std::pair<std::string, bool>>{
             {"R.U.T.", true}, {"A.F.J.P.", true}, {"a.", true}, {"Nro.", false}, {"C.U.I.T", false},
             {"", false}, {".", false}, {"1.2.", false}, {"É.", false}, {"A..", false}, {"AB", false}})
        EXPECT_EQ(IsAbbreviation(text), abbreviation) << text;
}

} // namespace
} // namespace kv::uikit
