/*
 * Tests the connection-string builder, the quoting of values and password masking: the order and
 * presence of each key, which values are quoted and how, that a quoted value parses back whole,
 * and that masking hides every form of password, including ones that contain separators.
 */
#include "platform/db/ConnectionString.h"
#include "platform/db/TKvDB.h"
#include "runtime/data/ConnectionString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::TKvDB;

TEST(ConnectionString, IsBuiltFromItsPiecesInOrder)
{
    struct Case { const char *server, *user, *password, *catalog; bool integrated, shape; std::string expected; };
    // Integrated security drops the user and password, and an empty server becomes (Local); the
    // last two cases show that an empty catalog and an empty password leave out their keys.
    for (const auto& c : std::vector<Case>{
             {"", "sa", "x", "Gestion", true, false,
              "Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog=Gestion;Integrated Security=SSPI;"
              "Data Source= (Local);"},
             {"SRV01", "sa", "clave", "Gestion", false, true,
              "Provider=MSDataShape.1;Data Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog=Gestion;"
              "User ID=sa;Password=clave;Data Source= SRV01;"},
             {"SRV01\\SQL2019", "", "", "", false, false,
              "Provider=SQLOLEDB.1;Persist Security Info=True;Data Source= SRV01\\SQL2019;"},
             {"SRV01", "sa", "", "", false, false,
              "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Data Source= SRV01;"}})
        EXPECT_EQ(TKvDB::BuildConnectionString(c.server, c.user, c.password, c.catalog, c.integrated, c.shape),
                  c.expected);
}

// A value can never add a key: ";" or quotes or blanks at the ends put it in quotes.
TEST(ConnectionString, ValuesThatCouldAddAKeyAreQuoted)
{
    struct Case { std::string value, written; };
    // Double quotes are used unless the value holds one, in which case single quotes are used; a
    // value with both kinds of quote gets double quotes with its own double quotes doubled; an '='
    // alone needs no quotes.
    for (const auto& c : std::vector<Case>{{"plain", "plain"},
                                           {"a;Integrated Security=SSPI", "\"a;Integrated Security=SSPI\""},
                                           {"say \"hi\";", "'say \"hi\";'"},
                                           {"it's", "\"it's\""},
                                           {"both ' and \"", "\"both ' and \"\"\""},
                                           {" padded ", "\" padded \""},
                                           {"a=b", "a=b"},
                                           {"", ""}})
        EXPECT_EQ(kv::QuoteConnectionValue(c.value), c.written) << c.value;
    // However written, the value reads back whole as the only value of its key.
    for (std::string value : {"a;b=c", "both ' and \"", " x "})
        EXPECT_EQ(kv::ConnectionString::parse("Password=" + kv::QuoteConnectionValue(value) + ";X=1").value("Password"), value);

    // A password that carries a Data Source key stays inside one quoted Password value, so the
    // server is still SRV.
    EXPECT_EQ(TKvDB::BuildConnectionString("SRV", "sa", "x;Data Source=evil", "Gestion", false, false),
              "Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog=Gestion;User ID=sa;"
              "Password=\"x;Data Source=evil\";Data Source= SRV;");
}

TEST(ConnectionString, MaskingHidesEveryPasswordWhole)
{
    struct Case { std::string text, masked; };
    // The cases cover quoted passwords containing ';', a single-quoted one with a doubled quote,
    // the pwd synonym, and a key in upper case with blanks around '='.
    for (const auto& c : std::vector<Case>{
             {"User ID=sa;Password=clave;Data Source= SRV;", "User ID=sa;Password=***;Data Source= SRV;"},
             {"Password=\"x;Data Source=evil\";Data Source= SRV;", "Password=***;Data Source= SRV;"},
             {"Password='a '';b';pwd=z", "Password=***;pwd=***"},
             {"Provider=SQLOLEDB.1;Integrated Security=SSPI;", "Provider=SQLOLEDB.1;Integrated Security=SSPI;"},
             {"garbage;PASSWORD = s3cret", "garbage;PASSWORD =***"}})
        EXPECT_EQ(kv::MaskConnectionString(c.text), c.masked) << c.text;

    const std::string built = TKvDB::BuildConnectionString("SRV", "sa", "s3cr;et", "", false, true);
    // Checks only that no fragment of the password survives in the masked string built for the
    // shaping provider.
    EXPECT_EQ(kv::MaskConnectionString(built).find("s3cr"), std::string::npos);
}

} // namespace
