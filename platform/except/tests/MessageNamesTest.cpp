// The names a database message quotes, and the parameter text made of them.

#include "platform/except/TExceptionDriver.h"
#include "platform/except/tests/DriverTestSupport.h"

namespace kv::excepttest {
namespace {

// A name runs to the next quote of the same kind. A lone quote at the end yields nothing, and an
// unclosed quote in mid-text yields "". For example, in "unclosed 'rest 'x' y" the first pair
// gives "rest ", and the quote after x is never closed, giving "".
TEST(QuotedNames, AreTakenBetweenMatchingQuotes)
{
    struct Case {
        const char* message;
        std::vector<std::string> names;
    };
    for (const auto& c : std::vector<Case>{
             {"no quotes", {}},
             {"a 'uno' b \"dos\" c 'tres'", {"uno", "dos", "tres"}},
             {"mixed 'it\"s' here", {"it\"s"}},
             {"ends with a lone quote '", {}},
             {"'a' then '", {"a"}},
             {"unclosed 'rest of it", {""}},            // the rest is searched again after the quote
             {"unclosed 'rest 'x' y", {"rest ", ""}},
             {"empty '' name", {""}},
         }) {
        EXPECT_EQ(TExceptionDriver::ExtractQuotedNames(c.message), c.names) << c.message;
    }
}

// An item with a blank, tilde, double quote or tab is wrapped in double quotes, with inner double
// quotes doubled. An empty item stays empty, so the join ends in "~".
TEST(QuotedNames, JoinWithTildesQuotingWhatNeedsIt)
{
    EXPECT_EQ(JoinDelimited({}), "");
    EXPECT_EQ(JoinDelimited({"a", "b"}), "a~b");
    EXPECT_EQ(JoinDelimited({"con blanco", "x~y", "di\"jo", "tab\tx", ""}),
              "\"con blanco\"~\"x~y\"~\"di\"\"jo\"~\"tab\tx\"~");
}

class MessageNames : public DriverTest {};

// Codes 153, 155, 156 and 157 read the name at index 2, so with two names they raise EListError.
// Code 158 takes no names, and 62 passes them through.
TEST_F(MessageNames, CodesThatTakeTheThirdNameNeedThree)
{
    Exception e("x");
    TExceptionDriver driver(kKey, e);
    for (std::int32_t code : {153, 155, 156, 157})
        EXPECT_THROW(driver.TranslateMessageNames({"a", "b"}, code), EListError) << code;
    EXPECT_TRUE(driver.TranslateMessageNames({"a", "b"}, 158).empty());
    EXPECT_EQ(driver.TranslateMessageNames({"a", "b"}, 62), (std::vector<std::string>{"a", "b"}));
}

// Columns are padded by characters, not bytes.
TEST(LogLine, PadsEveryColumn)
{
    // Widths here: "Mensaje" is 7 characters plus 53 blanks, so the message column is 60 wide, and
    // "nativo" is padded the same way. "Atención" counts as 8 characters although it takes 9 bytes
    // in UTF-8.
    EXPECT_EQ(TExceptionDriver::FormatLogLine("PC1", "ana", "ACME", "Comp", "Met", "Atención", "Mensaje", "nativo"),
              "Terminal: PC1        - Usuario: ana             - Empresa: ACME                 - Componente: Comp"
              "                           - Método: Met                                  - Título: Atención"
              "                  - Mensaje: Mensaje" + std::string(53, ' ') + " - Más información: nativo" +
                  std::string(54, ' '));
}

} // namespace
} // namespace kv::excepttest
