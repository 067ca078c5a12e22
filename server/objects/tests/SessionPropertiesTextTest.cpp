#include "server/objects/SessionPropertiesText.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::objects {
namespace {

recSessionProperties everyFieldSet()
{
    recSessionProperties s;
    s.UserName = "ANA";
    s.IdUsuario = 17;
    s.CompanyName = "Ferretería Norte";
    s.TerminalName = "CAJA-2";
    s.UserDescriptor = "(abcdefghij}ABCDEFGH";
    s.CompanyDescriptor = "0123456789(){}[]<>=?";
    s.IdDomain = -3;
    s.Domain = "NORTE";
    s.FullUserName = "Ana Pérez";
    s.UserQryType = qtCompleja;
    s.UserType = ufNetwork;
    s.Password = "s3creta";
    s.IdCompany = 2147483647;
    s.StrConnection = "Provider=SQLOLEDB;Data Source=db1;Password=p=q";
    s.StrConnectionShape = "Provider=MSDataShape;Data Provider=SQLOLEDB";
    s.FinderMaxRecords = 500;
    s.MultidimMaxRecords = 1000;
    s.MaxReportSize = -2147483647 - 1;
    s.TotalAccess = true;
    s.MaxFinder = false;
    s.OLAPServer = "olap1";
    s.OLAPDatabase = "Ventas";
    s.AuditLogical = true;
    s.AuditSecurity = false;
    s.AuditTechnical = true;
    s.DomainLong = "norte.local";
    s.DomainMaxUsers = 25;
    s.DomainMaxCompanies = 4;
    s.HlNumber = "HL00012345";
    s.CountryCode = "ES";
    return s;
}

// The text is what the data object stores and the session object reads: every field on its own
// line, in the record's order, with the written names and values exactly as below.
TEST(SessionPropertiesText, WritesThirtyLinesInRecordOrderAndReadsThemBack)
{
    const recSessionProperties session = everyFieldSet();
    const std::string text = SessionRecordToText(session);
    EXPECT_EQ(text,
              "UserName=ANA\r\nIdUsuario=17\r\nCompanyName=Ferretería Norte\r\nTerminalName=CAJA-2\r\n"
              "UserDescriptor=(abcdefghij}ABCDEFGH\r\nCompanyDescriptor=0123456789(){}[]<>=?\r\nIdDomain=-3\r\n"
              "Domain=NORTE\r\nFullUserName=Ana Pérez\r\nUserQryType=1\r\nUserType=1\r\nPassword=s3creta\r\n"
              "IdCompany=2147483647\r\nStrConnection=Provider=SQLOLEDB;Data Source=db1;Password=p=q\r\n"
              "StrConnectionShape=Provider=MSDataShape;Data Provider=SQLOLEDB\r\nFinderMaxRecords=500\r\n"
              "MultidimMaxRecords=1000\r\nMaxReportSize=-2147483648\r\nTotalAccess=-1\r\nMaxFinder=0\r\n"
              "OLAPServer=olap1\r\nOLAPDatabase=Ventas\r\nAuditLogical=-1\r\nAuditSecurity=0\r\nAuditTechnical=-1\r\n"
              "DomainLong=norte.local\r\nDomainMaxUsers=25\r\nDomainMaxCompanies=4\r\nHlNumber=HL00012345\r\n"
              "CountryCode=ES\r\n");
    EXPECT_EQ(SessionRecordFromText(text), session);
}

// A session without company, OLAP server or password: the empty texts give no line, numbers and
// booleans are always written, and reading gives the empty texts back.
TEST(SessionPropertiesText, EmptyTextsGiveNoLine)
{
    recSessionProperties session;
    session.UserName = "ANA";
    const std::string text = SessionRecordToText(session);
    EXPECT_EQ(text, "UserName=ANA\r\nIdUsuario=0\r\nIdDomain=0\r\nUserQryType=0\r\nUserType=0\r\nIdCompany=0\r\n"
                    "FinderMaxRecords=0\r\nMultidimMaxRecords=0\r\nMaxReportSize=0\r\nTotalAccess=0\r\nMaxFinder=0\r\n"
                    "AuditLogical=0\r\nAuditSecurity=0\r\nAuditTechnical=0\r\nDomainMaxUsers=0\r\nDomainMaxCompanies=0\r\n");
    EXPECT_EQ(SessionRecordFromText(text), session);
    EXPECT_EQ(SessionRecordFromText(text).OLAPServer, "");
}

// A value cannot add a line: a terminal name carrying "TotalAccess=-1" after a line break (or a
// NUL) stays the terminal name, and the session keeps no total access.
TEST(SessionPropertiesText, LineBreaksInValuesCannotAddFields)
{
    for (const std::string& terminal : {std::string("x\r\nTotalAccess=-1"), std::string("x\nTotalAccess=-1"),
                                       std::string("x\rTotalAccess=-1"), std::string("x\0TotalAccess=-1", 16)}) {
        recSessionProperties session;
        session.TerminalName = terminal;
        const std::string text = SessionRecordToText(session);
        EXPECT_NE(text.find("TerminalName=x"), std::string::npos);
        const recSessionProperties read = SessionRecordFromText(text);
        EXPECT_FALSE(read.TotalAccess) << text;
        EXPECT_EQ(read.TerminalName.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
        EXPECT_EQ(read.TerminalName.substr(0, 1), "x");
        EXPECT_EQ(read.TerminalName.substr(read.TerminalName.size() - 14), "TotalAccess=-1");
    }
}

// A record handed over without its text carries what the text would: line breaks and NULs in every
// text field become blanks, as writing and reading the text makes them, and nothing else changes.
TEST(SessionPropertiesText, SingleLineRecordEqualsTheTextReadBack)
{
    recSessionProperties session = everyFieldSet();
    session.TerminalName = "x\r\nTotalAccess=-1";
    session.CompanyName = std::string("Ferre\0tería\nNorte", 19);
    session.StrConnection = "Data Source=db1;\rPassword=p";
    session.CountryCode = "\n";
    session.TotalAccess = false;
    const recSessionProperties throughText = SessionRecordFromText(SessionRecordToText(session));
    recSessionProperties handedOver = session;
    MakeTextsSingleLine(handedOver);
    EXPECT_EQ(handedOver, throughText);
    EXPECT_EQ(handedOver.TerminalName, "x  TotalAccess=-1");
    EXPECT_FALSE(handedOver.TotalAccess);

    recSessionProperties clean = everyFieldSet();
    MakeTextsSingleLine(clean);
    EXPECT_EQ(clean, everyFieldSet());
}

// Only the first "=" separates the name: connection strings keep all of theirs.
TEST(SessionPropertiesText, OnlyTheFirstEqualsSplits)
{
    const recSessionProperties read =
        SessionRecordFromText("StrConnection=Provider=SQLOLEDB;User ID=sa;Password==x=\r\nDomain==\r\n");
    EXPECT_EQ(read.StrConnection, "Provider=SQLOLEDB;User ID=sa;Password==x=");
    EXPECT_EQ(read.Domain, "=");
}

// The reading rules of each kind of field, on texts a writer of another version could send.
TEST(SessionPropertiesText, ReadsEachKindByItsRules)
{
    struct Case {
        std::string text;
        std::int32_t idUsuario;
        bool totalAccess;
        std::string hlNumber;
    };
    const std::vector<Case> cases{
        {"", 0, false, ""},
        {"IdUsuario=12\r\nTotalAccess=-1\r\nHlNumber=HL1", 12, true, "HL1"},
        {"idusuario=-7\nTOTALACCESS=1\nHLNUMBER=HL2\n", -7, true, "HL2"},
        {"IdUsuario=abc\rTotalAccess=True\rHLNumber=HL3", 0, true, "HL3"},
        {"IdUsuario=12x\r\nTotalAccess=tRuE\r\n", 0, true, ""},
        {"IdUsuario=\r\nTotalAccess=0\r\n", 0, false, ""},
        {"IdUsuario=2147483648\r\nTotalAccess=false\r\n", 0, false, ""},
        {"IdUsuario= 5\r\nTotalAccess=yes\r\n", 0, false, ""},
        {"TotalAccess=2\r\nTotalAccess=0\r\nHlNumber=first\r\nHLNumber=second\r\n", 0, true, "first"},
        {"IdUsuario\r\nTotalAccess\r\nHlNumber\r\n", 0, false, ""},
        {"TotalAcce\u017F\u017F=-1\r\n", 0, true, ""},   // long s folds to s, as everywhere names ignore case
    };
    for (const Case& c : cases) {
        const recSessionProperties read = SessionRecordFromText(c.text);
        EXPECT_EQ(read.IdUsuario, c.idUsuario) << c.text;
        EXPECT_EQ(read.TotalAccess, c.totalAccess) << c.text;
        EXPECT_EQ(read.HlNumber, c.hlNumber) << c.text;
    }
}

} // namespace
} // namespace kv::objects
