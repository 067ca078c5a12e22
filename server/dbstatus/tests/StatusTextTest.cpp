#include "platform/sql/SqlDialect.h"
#include "runtime/delphi/Delphi.h"
#include "server/dbstatus/DBStatusDialect.h"
#include "server/dbstatus/StatusText.h"
#include "server/dbstatus/TKvVelmorDBStatus.h"

#include <gtest/gtest.h>

#include <optional>

namespace kv::dbstatus {
namespace {

// Fields of the status text, so the cases below read as layouts.
std::string Text(std::string_view head, std::string_view first, std::string_view rest)
{
    return std::string(head) + std::string(first) + std::string(rest);
}
constexpr std::string_view kHead = "KVSTATUS0001";   // characters 1..12; the first number ends at 16

// The first number says where the second starts, the second where the letter is; only the end of
// the first is fixed. A slice inside the text that is not a number is a conversion error; a slice
// that reaches past the end (or before the start) is a verdict that is not recognised.
TEST(StatusLetter, FollowsBothNumbersFromTheFixedPosition)
{
    enum Fault { None, Conversion, Unrecognised };
    struct Case { std::string text; std::string letter; Fault fault = None; };
    const std::vector<Case> cases = {
        {MakeStatusText('Z'), "Z"},
        {MakeStatusText('z'), "z"},
        {Text(kHead, "0017", "0021P"), "P"},
        {Text(kHead, "0025", "ABCDEFGH0030xK"), "K"},             // numbers pointing further on
        {Text(kHead, "0017", "0005"), "A"},                       // even inside the signature
        {Text(kHead, "0017", "0099Z"), "", Unrecognised},         // letter past the end
        {Text(kHead, "00x7", "0021Z"), "", Conversion},           // first slice not a number
        {Text(kHead, "0017", "00-1Z"), "", Conversion},           // second slice not a number
        {Text(kHead, "0099", "0021Z"), "", Unrecognised},         // second number past the end
        {"KVSTATUS", "", Unrecognised},                           // shorter than the fixed position
        {"", "", Unrecognised},
        {Text(kHead, "0019", "0021Z"), "", Unrecognised},         // second number cut by the end ("21Z")
        {Text(kHead, "0017", "0000Z"), "", Unrecognised},         // letter before the start
        {Text(kHead, "0017", "0021"), "", Unrecognised},          // letter just past the end
    };
    for (const Case& c : cases) {
        switch (c.fault) {
        case None: EXPECT_EQ(StatusLetter(c.text), c.letter) << c.text; break;
        case Conversion: EXPECT_THROW(StatusLetter(c.text), EConvertError) << c.text; break;
        case Unrecognised: EXPECT_THROW(StatusLetter(c.text), EKvVelmorDBDataCheckError) << c.text; break;
        }
    }
}

TEST(StatusLetter, TheWrittenTextKeepsItsFieldsWhereTheLayoutSaysSo)
{
    const std::string text = MakeStatusText('K');
    EXPECT_EQ(text, "KVSTATUS0001" "0017" "0021" "K");
    EXPECT_EQ(text.substr(kStatusAnchor - 4, 4), "0017");
}

Variant Bytes(std::string_view raw) { return Variant::bytes(raw); }

// One character per byte: bytes from 0x80 up are the characters of the same code, two UTF-8 bytes
// each, so positions in the status text count the stored bytes.
TEST(ByteArrayToText, GivesOneCharacterPerByte)
{
    EXPECT_EQ(TKvVelmorDBStatus::ByteArrayToText(Bytes("")), "");
    EXPECT_EQ(TKvVelmorDBStatus::ByteArrayToText(Bytes("Z")), "Z");
    EXPECT_EQ(TKvVelmorDBStatus::ByteArrayToText(Bytes(std::string_view("A\xE9\x80\xFF\0b", 6))),
              std::string("A\xC3\xA9\xC2\x80\xC3\xBF\0b", 9));

    SafeArray numbers(VT_VARIANT, {{1, 3}});
    numbers.putFlat(0, 75);
    numbers.putFlat(1, 233);
    numbers.putFlat(2, 90);
    EXPECT_EQ(TKvVelmorDBStatus::ByteArrayToText(Variant(numbers)), "K\xC3\xA9Z");

    EXPECT_THROW(TKvVelmorDBStatus::ByteArrayToText(Variant("Z")), EVariantError);
}

TEST(ByteArrayToText, HighBytesBeforeTheLetterDoNotMoveIt)
{
    // A signature in accented letters; the letter is still the 21st stored byte.
    std::string stored = MakeStatusText('P');
    stored.replace(0, 4, "\xC1\xC9\xCD\xD3");
    EXPECT_EQ(StatusLetter(TKvVelmorDBStatus::ByteArrayToText(Bytes(stored))), "P");
    stored.back() = '\xDA';
    EXPECT_EQ(StatusLetter(TKvVelmorDBStatus::ByteArrayToText(Bytes(stored))), "\xC3\x9A");
}

TEST(StatusDialect, TheProviderNamesTheDatabase)
{
    struct Case { const char* connectionString; DatabaseType type; };
    for (const Case& c : std::vector<Case>{
             {"Provider=PGSQL;Data Source=/run/db;Initial Catalog=e1", DatabaseType::PGSQL},
             {" provider = sqlite ;Data Source=/tmp/e.db", DatabaseType::SQLITE},
             {"Provider=MSDataShape.1;Data Provider=SQLITE;Data Source=/tmp/e.db", DatabaseType::SQLITE},
             {"Provider=MSDataShape.1;Data Provider=SQLOLEDB.1;Initial Catalog=e1", DatabaseType::MSSQL},
             {"Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog=e1", DatabaseType::MSSQL},
             {"Provider=MSDASQL;Extended Properties=\"DSN=x\"", DatabaseType::ODBC},
             {"Initial Catalog=e1", DatabaseType::MSSQL},
         }) {
        EXPECT_EQ(DatabaseTypeOfConnectionString(c.connectionString), c.type) << c.connectionString;
    }
}

// The statements the check sends to SQL Server, byte for byte, are the ones the other databases
// have counterparts for (a changed text would reach PostgreSQL or SQLite unadapted).
TEST(StatusDialect, TheCheckStatementsHaveCounterparts)
{
    RegisterStatusAlternatives();
    struct Case { const char* original; const char* sqlite; };
    for (const Case& c : std::vector<Case>{
             {"select * from sysobjects where name = 'fn_DataProvider'",
              "SELECT name FROM sqlite_master WHERE type = 'view' AND name = 'fn_DataProvider' COLLATE NOCASE"},
             {"SELECT dbo.fn_DataProvider()", "SELECT * FROM fn_DataProvider"},
             {"SELECT dbo.fn_Attributes()", "SELECT * FROM fn_Attributes"},
             {"SELECT dbo.fn_AllowAccess()", "SELECT * FROM fn_AllowAccess"},
             {"SELECT dbo.fn_GetAccess()", "SELECT * FROM fn_GetAccess"},
             {"SELECT dbo.fn_GetErrors()", "SELECT * FROM fn_GetErrors"},
             {"SELECT dbo.fn_StructureInf()", "SELECT * FROM fn_StructureInf"},
             {"use master", ""},
             {"Use master", ""},
         }) {
        EXPECT_EQ(sql::AdaptStatement(c.original, sql::SqlDialect::Sqlite), c.sqlite);
        EXPECT_EQ(sql::AdaptStatement(c.original, sql::SqlDialect::SqlServer), c.original);
    }
    EXPECT_EQ(sql::AdaptStatement("SELECT dbo.fn_DataProvider()", sql::SqlDialect::PostgreSql),
              "SELECT dbo.fn_DataProvider()");
    EXPECT_EQ(SqlQuoted("O'Brien"), "'O''Brien'");
}

// Without a connection string the check falls back on SQL Server's, built from its fields and kept.
TEST(OpenConnection, BuildsSqlServerStringFromTheFieldsWhenNoneIsGiven)
{
    TKvVelmorDBStatus checker;
    checker.ServerName = "SRV1";
    checker.UserName = "sa";
    checker.Password = "x;y";
    checker.DatabaseName = "Empresa1";
    auto connection = checker.OpenConnection();
    EXPECT_EQ(connection->Type(), DatabaseType::MSSQL);
    EXPECT_EQ(connection->State(), adStateClosed);
    EXPECT_EQ(checker.StrConnection, connection->ConnectionString());
    EXPECT_NE(checker.StrConnection.find("Provider=SQLOLEDB.1;"), std::string::npos);
    EXPECT_NE(checker.StrConnection.find("Initial Catalog=Empresa1;"), std::string::npos);
    EXPECT_EQ(checker.StrConnection.find("Integrated Security"), std::string::npos);
    EXPECT_EQ(checker.StrConnection.find("MSDataShape"), std::string::npos);
}

} // namespace
} // namespace kv::dbstatus
