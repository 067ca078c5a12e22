// How a value is written by its type and the service's format text.

#include "dashboard/template/IndicatorValueFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::dashboard::testing {
namespace {

// The workstation writes "." for decimals and "," for thousands in these cases.
class ValueFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = formatSettings();
        formatSettings().decimalSeparator = '.';
        formatSettings().thousandSeparator = ',';
        formatSettings().dateSeparator = '/';
        formatSettings().timeSeparator = ':';
    }
    void TearDown() override { formatSettings() = saved_; }

private:
    FormatSettings saved_;
};

TEST_F(ValueFormat, ValuesAreWrittenByTypeAndFormat)
{
    struct Case { const char* worked; const char* value; const char* type; const char* format; std::string shown; };
    const std::vector<Case> cases = {
        {"N", "12", "NUMERO", "%.2f", "--Fallo--"},
        {"N", "", "CADENA", "", "--Fallo--"},
        {"n", "12", "NUMERO", "%.1f", "12.0"},                 // only "N" means failed
        {"S", "1234.5", "NUMERO", "%.2f", "1234.50"},
        {"S", "1234567.5", "NUMERO", "%n", "1,234,567.50"},
        {"S", "12", "NUMERO", "%8.1f", "    12.0"},
        {"S", "abc", "NUMERO", "%.1f", "0.0"},                 // unreadable counts as zero
        {"S", "12", "NUMERO", "Total: %.0f u.", "Total: 12 u."},
        {"S", "12", "NUMERO", "%d", "Valor incorrecto"},       // one floating-point argument only
        {"S", "12", "NUMERO", "%s", "Valor incorrecto"},
        {"S", "12", "NUMERO", "%.2f %.2f", "Valor incorrecto"},
        {"S", "12", "NUMERO", "%1000000f", "Valor incorrecto"}, // no page-sized padding
        {"S", "12", "NUMERO", "%0:99f", std::string(94, ' ') + "12.00"},
        {"S", "25/12/2025 08:05:09", "FECHA", "dd/mm/yyyy hh:nn", "25/12/2025 08:05"},
        {"S", "25/12/2025 08:05:09", "FECHA", "yyyy", "2025"},
        {"S", "31/02/2025 00:00:00", "FECHA", "dd", "Valor incorrecto"},
        {"S", "ayer", "FECHA", "dd", "Valor incorrecto"},
        {"S", "  hOLA mUNDO  ", "CADENA", "C", "Hola mundo"},
        {"S", "ñandú", "CADENA", "C", "Ñandú"},
        {"S", "josé", "CADENA", "U", "JOSÉ"},
        {"S", "JOSÉ", "CADENA", "L", "josé"},
        {"S", " Sin Cambio ", "CADENA", "c", " Sin Cambio "}, // format letters are exact
        {"S", "12", "numero", "%.2f", "12"},                    // an unknown type shows the value
        {"S", "<b>", "OTRO", "", "<b>"},                         // plain text: escaping is the page's
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatResult(c.worked, c.value, c.type, c.format), c.shown)
            << c.worked << " " << c.value << " " << c.type << " " << c.format;
}

// Argentina and Chile write "." between thousands and "," before decimals, whatever the
// workstation's own locale; another country keeps the workstation's separators.
TEST_F(ValueFormat, TheInstallationsCountryGivesTheSeparators)
{
    struct Case { const char* country; const char* value; const char* format; const char* shown; };
    const std::vector<Case> cases = {
        {"CL", "18452301", "$ %.0n", "$ 18.452.301"},
        {"CL", "23.75", "%.2f %%", "23,75 %"},
        {"cl", "1234567.5", "%n", "1.234.567,50"},
        {"AR", "23.75", "%.2f %%", "23,75 %"},
        {"MX", "18452301", "$ %.0n", "$ 18,452,301"},
        {"", "23.75", "%.2f %%", "23.75 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatResult("S", c.value, "NUMERO", c.format, CountryPageSettings(c.country)), c.shown)
            << c.country << " " << c.format;
    EXPECT_EQ(FormatResult("S", "25/12/2025 08:05:09", "FECHA", "dd/mm/yyyy", CountryPageSettings("CL")), "25/12/2025")
        << "dates keep the workstation's separators";
}

} // namespace
} // namespace kv::dashboard::testing
