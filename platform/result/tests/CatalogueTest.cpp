/*
 * Tests CreateFromCatalogue against catalogue files written on the fly, and FormatVResultMessage
 * against argument strings. writeCatalogue saves a recordset with the catalogue's fields under a
 * fixed file name in a temporary folder. The fixture's rows cover a fully given code, the fallback
 * rows 0 and 1000, Null and empty fields, and a duplicated code. The tests check which row a code
 * resolves to, how Null and empty fields become defaults, and that every failure raises the same
 * fixed message.
 */
#include "platform/result/TVarResult.h"

#include "platform/result/tests/TempFolder.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// One catalogue record. errorType and helpContext are variants so that a case can store Null in
// them.
struct Row {
    std::int32_t code;
    const char* title;
    const char* message;
    Variant errorType;
    Variant helpContext;
    const char* evento;
};

// A catalogue file with the fields of the real one, written in the recordset persistence format.
std::filesystem::path writeCatalogue(const std::filesystem::path& folder, const std::vector<Row>& rows)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ErrorCode", adInteger);
    rs->Fields().Append("Title", adVarWChar, 100, adFldIsNullable);
    rs->Fields().Append("Message", adVarWChar, 1000, adFldIsNullable);
    rs->Fields().Append("HelpName", adVarWChar, 100, adFldIsNullable);
    rs->Fields().Append("HelpContext", adInteger, 0, adFldIsNullable);
    rs->Fields().Append("Buttons", adInteger, 0, adFldIsNullable);
    rs->Fields().Append("ErrorType", adInteger, 0, adFldIsNullable);
    rs->Fields().Append("Evento", adVarWChar, 1, adFldIsNullable);
    rs->Open();
    // Values follow the field order above. In these files HelpName is always Null and Buttons is
    // always 0.
    for (const Row& r : rows)
        rs->LoadRow({Variant(r.code), Variant(r.title), Variant(r.message), Variant::null(), r.helpContext,
                     Variant(std::int32_t(0)), r.errorType, Variant(r.evento)});
    // The file name is fixed, so writing again into the same folder replaces the previous
    // catalogue; the fallback test relies on this.
    auto path = folder / "talvo_msg.atg";
    rs->SaveToFile(path);
    return path;
}

class Catalogue : public ::testing::Test {
protected:
    testing::TempFolder folder;
    // Code 1016 leaves ErrorType Null, and code 165 leaves HelpContext Null with an empty Evento.
    // Code 77 appears twice, so looking it up finds two records.
    std::filesystem::path file = writeCatalogue(
        folder.path(),
        {{0, "", "Error no catalogado.", Variant(16), Variant(0), "T"},
         {1000, "Error", "Situación inesperada (%s).", Variant(16), Variant(5), "T"},
         {165, "", "El valor ingresado %s no es de tipo numérico", Variant(48), Variant::null(), ""},
         {1016, "Empresa", "El usuario %s no pertenece a la empresa %s.", Variant::null(), Variant(2), "L"},
         {77, "", "uno", Variant(16), Variant(0), "T"},
         {77, "", "dos", Variant(16), Variant(0), "T"}});
};

TEST_F(Catalogue, TakesTheTextsOfTheCodeWithItsArguments)
{
    // "ana~ACME" splits into two pieces that fill the two %s placeholders in order.
    auto r = TVarResult::CreateFromCatalogue(file, "Comp", "Met", 1016, "nativo", "ana~ACME");
    EXPECT_EQ(r->Message, "El usuario ana no pertenece a la empresa ACME.");
    EXPECT_EQ(r->Title, "Empresa");
    EXPECT_EQ(r->ErrorType, 0);   // Null: not given
    EXPECT_EQ(r->HelpContext, 2);
    EXPECT_EQ(r->EventType, 'L');
    EXPECT_EQ(r->ErrorCode, 1016);
    EXPECT_EQ(r->Component, "Comp");
    EXPECT_EQ(r->NativeMessage, "nativo");
}

TEST_F(Catalogue, UnknownCodesFallBackByRange)
{
    // Code 1234 is not in the catalogue and is above 999, so the row of 1000 supplies the message
    // and help context while ErrorCode keeps 1234.
    auto high = TVarResult::CreateFromCatalogue(file, "", "", 1234, "", "x");
    EXPECT_EQ(high->Message, "Situación inesperada (x).");
    EXPECT_EQ(high->ErrorCode, 1234);
    EXPECT_EQ(high->HelpContext, 5);
    // Code 57 falls back to row 0, whose empty Title becomes DefaultTitle(16).
    auto low = TVarResult::CreateFromCatalogue(file, "", "", 57, "", "");
    EXPECT_EQ(low->Message, "Error no catalogado.");
    EXPECT_EQ(low->Title, "Atención");
}

// Codes up to 999 fall back to the row of code 0, codes from 1000 up to the row of code 1000; a
// catalogue that lacks the row a code falls back to cannot give a result for it.
TEST(CatalogueFallback, TheTwoFallbacksMeetBetween999And1000)
{
    testing::TempFolder folder;
    const Row low{0, "", "bajo", Variant(16), Variant(0), "T"};
    const Row high{1000, "", "alto", Variant(16), Variant(0), "T"};
    struct Case {
        const char* catalogue;
        std::vector<Row> rows;
        std::int32_t code;
        const char* message;   // nullptr: the construction fails
    };
    // Both ends of each range are probed: 999 is the last code served by row 0 and 1000 the first
    // served by row 1000. Code -1 shows that negative codes also go to row 0.
    const std::vector<Case> cases = {
        {"both", {low, high}, -1, "bajo"},   {"both", {low, high}, 998, "bajo"},
        {"both", {low, high}, 999, "bajo"},  {"both", {low, high}, 1000, "alto"},
        {"both", {low, high}, 1001, "alto"}, {"low only", {low}, 999, "bajo"},
        {"low only", {low}, 1000, nullptr},  {"high only", {high}, 999, nullptr},
        {"high only", {high}, 1000, "alto"}, {"high only", {high}, 1001, "alto"},
    };
    for (const Case& c : cases) {
        const auto label = std::string(c.catalogue) + ", code " + std::to_string(c.code);
        const std::filesystem::path file = writeCatalogue(folder.path(), c.rows);
        // A case whose fallback row is missing must raise. An unexpected raise fails the case
        // through the check in the catch.
        try {
            auto r = TVarResult::CreateFromCatalogue(file, "", "", c.code, "", "");
            EXPECT_NE(c.message, nullptr) << label;
            EXPECT_EQ(r->Message, c.message ? c.message : "") << label;
            EXPECT_EQ(r->ErrorCode, c.code) << label;
        } catch (const Exception& e) {
            EXPECT_EQ(c.message, nullptr) << label << ": " << e.Message();
            EXPECT_EQ(e.Message(), "Fallo la creacion de la Excepcion") << label;
        }
    }
}

TEST_F(Catalogue, AnEmptyTitleComesFromTheTypeAndAnEmptyEventIsCharacterZero)
{
    // Row 165 has ErrorType 48, a Null HelpContext and an empty Evento. The title therefore comes
    // from 48, the Null becomes 0, and the empty text becomes character 0 rather than a blank.
    auto r = TVarResult::CreateFromCatalogue(file, "", "", 165, "", "12a");
    EXPECT_EQ(r->Title, "Consulta");
    EXPECT_EQ(r->ErrorType, 48);
    EXPECT_EQ(r->HelpContext, 0);
    EXPECT_EQ(r->EventType, '\0');
    EXPECT_EQ(r->Message, "El valor ingresado 12a no es de tipo numérico");
}

TEST_F(Catalogue, FailuresRaiseTheFixedText)
{
    // A file that does not exist and a code with two records must both raise the fixed text.
    for (auto [path, code] : std::vector<std::pair<std::filesystem::path, int>>{
             {folder.path() / "missing.atg", 0}, {file, 77}}) {
        try {
            TVarResult::CreateFromCatalogue(path, "", "", code, "", "");
            ADD_FAILURE() << code;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Fallo la creacion de la Excepcion");
        }
    }
    std::filesystem::path damaged = folder.path() / "damaged.atg";
    std::filesystem::copy_file(file, damaged);
    // Cutting the saved file in half leaves an unreadable catalogue; here only the exception type
    // is checked.
    std::filesystem::resize_file(damaged, std::filesystem::file_size(file) / 2);
    EXPECT_THROW(TVarResult::CreateFromCatalogue(damaged, "", "", 0, "", ""), Exception);
}

TEST(FormatVResultMessage, FillsPlaceholdersFromTildeSeparatedPieces)
{
    struct Case { const char* message; std::string arguments; const char* expected; };
    // Thirteen pieces exceed the limit of twelve, while twelve still format.
    const std::string thirteen = "a~b~c~d~e~f~g~h~i~j~k~l~m";
    const std::string twelve = "a~b~c~d~e~f~g~h~i~j~k~l";
    // Indexed placeholders pick pieces by position, so "a~b" fills "[%1:s %0:s]" as "[b a]".
    for (const Case& c : std::vector<Case>{
             {"%s y %s", "uno~dos", "uno y dos"},
             {"%s", thirteen, "%s"},                       // more than 12 pieces: unchanged
             {"%s%s%s%s%s%s%s%s%s%s%s%s", twelve, "abcdefghijkl"},
             {"%d años", "doce", "%d años"},               // a numeric placeholder: unchanged
             {"%s y %s", "uno", "%s y %s"},                // too few pieces: unchanged
             {"100%%", "", "100%"},                        // no pieces still formats
             {"[%s]", "uno\nresto", "[uno]"},              // the last piece ends at its line feed
             {"[%s][%s]", "a\nb~c\nd", "[a\nb][c]"},       // only the last piece is cut
             {"[%s][%s]", "uno~", "[uno][]"},              // a final "~" gives an empty piece
             {"[%1:s %0:s]", "a~b", "[b a]"},
         }) {
        std::string message = c.message;
        TVarResult::FormatVResultMessage(message, c.arguments);
        EXPECT_EQ(message, c.expected) << c.message << " / " << c.arguments;
    }
}

} // namespace
} // namespace kv
