/*
 * Tests ConnectionString::parse on OLE DB style text, the value and valueOr lookups, the
 * EOleException it raises for malformed text, and that quoteValue output parses back to the value
 * it was given.
 */
#include "runtime/data/ConnectionString.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// OLE DB rules: keys ignore case and blanks, values are trimmed unless quoted, quotes double inside,
// "==" in a key is "=", and the last of repeated keys wins.
TEST(ConnectionStringParsing, FollowsOleDbRules)
{
    struct Case {
        const char* text;
        const char* key;
        const char* value;
    };
    // Each case gives the text, the key to look up in any case and spacing, and the expected
    // value; "Pass==word=x", for example, yields key "Pass=word" with value "x".
    for (auto c : std::vector<Case>{
             {"Provider=SQLOLEDB.1;Data Source= srv;", "data source", "srv"},
             {"Password='a;b';User ID=x", "password", "a;b"},
             {"Password=\"it\"\"s\";", "Password", "it\"s"},
             {"Password='it''s'", "Password", "it's"},
             {"Password=' padded '", "Password", " padded "},
             {"  User ID  =  José  ;;", "USER ID", "José"},
             {"Pass==word=x", "Pass=word", "x"},
             {"User ID=a;User ID=b", "User ID", "b"},
             {"Data Source=(Local)", "Data Source", "(Local)"},
             {"Extended Properties=\"Driver={SQLite3};Database=/tmp/x.db\"", "Extended Properties",
              "Driver={SQLite3};Database=/tmp/x.db"},
         }) {
        const auto parsed = ConnectionString::parse(c.text);
        ASSERT_TRUE(parsed.value(c.key).has_value()) << c.text;
        EXPECT_EQ(*parsed.value(c.key), c.value) << c.text;
    }
}

TEST(ConnectionStringParsing, AbsentKeyIsNotEmptyValue)
{
    const auto parsed = ConnectionString::parse("Password=;Provider=X");
    // "Password=" yields an empty string, which stays distinct from an absent key, whose lookup
    // gives no value.
    EXPECT_EQ(parsed.value("Password"), std::optional<std::string>(""));
    EXPECT_FALSE(parsed.value("User ID").has_value());
    // valueOr tries each listed key in turn and falls back to the default only when none of them
    // is present.
    EXPECT_EQ(parsed.valueOr({"UID", "User ID"}, "none"), "none");
}

TEST(ConnectionStringParsing, MalformedStringsAreRefusedWithOleDbError)
{
    // These cover an unterminated quote, text after a closing quote, a key with no "=", and an
    // empty key; each must be refused the same way.
    for (const char* text : {"Password='open", "Password='a'b;", "JustAKey;", "=value", "Key"}) {
        try {
            ConnectionString::parse(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EOleException& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x80004005u) << text;
            EXPECT_EQ(e.Message(), "Format of the initialization string does not conform to the OLE DB connection-string rules.");
        }
    }
}

TEST(ConnectionStringQuoting, QuotedValuesReadBackUnchanged)
{
    // The values mix both quote kinds, padding, ";" and the empty string, so quoteValue must pick
    // quoting that parse reads back exactly and that keeps ";" from ending the value early.
    for (std::string value : {"plain", "a;b", "it's", "say \"hi\"", "both ' and \"", " padded ", ""}) {
        const std::string text = "Password=" + ConnectionString::quoteValue(value) + ";User ID=u";
        const auto parsed = ConnectionString::parse(text);
        EXPECT_EQ(parsed.value("Password"), std::optional<std::string>(value)) << text;
        EXPECT_EQ(parsed.value("User ID"), std::optional<std::string>("u")) << text;
    }
}

} // namespace
} // namespace kv
