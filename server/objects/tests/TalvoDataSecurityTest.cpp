// The data object's security interface: sign-on records, client descriptors checked against the
// live sessions, roles, companies, the list of signed-on users and the registered programs.

#include "server/objects/tests/TalvoDataTestSupport.h"

#include "runtime/complus/ObjectContext.h"
#include "runtime/ini/IniFile.h"
#include "server/dictionary/tests/DictionaryTestSupport.h"
#include "server/system/AccessBitmaps.h"
#include "server/system/TTD_System.h"

#include <gmock/gmock.h>

namespace kv::objects::testing {
namespace {

using namespace kv::system;
using ::testing::HasSubstr;
using Security = TalvoDataTest;

// A record that carries only what the session object decodes from a client descriptor.
recSessionProperties DescriptorsOf(const recSessionProperties& added, const std::string& hlNumber = "")
{
    recSessionProperties r;
    r.UserDescriptor = added.UserDescriptor;
    r.CompanyDescriptor = added.CompanyDescriptor;
    r.HlNumber = hlNumber;
    return r;
}

TEST_P(Security, InitLoginFillsTheRecordFromTheDictionary)
{
    recSessionProperties r = Record(0, "Ana", "norte", "CAJA-1");
    r.Domain = "CENTRAL";
    std::string text = SessionRecordToText(r);
    Variant value;
    data_->InitLogin(text, value);
    ASSERT_EQ(Message(value), "");
    const recSessionProperties filled = SessionRecordFromText(text);
    EXPECT_EQ(filled.IdDomain, 1);
    EXPECT_EQ(filled.IdUsuario, 1);
    EXPECT_EQ(filled.UserName, "ana");
    EXPECT_EQ(filled.FullUserName, "Ana Pérez");
    EXPECT_EQ(filled.UserQryType, qtCompleja);
    EXPECT_EQ(filled.UserType, ufTalvo);
    EXPECT_EQ(filled.Domain, "CENTRAL");
    EXPECT_EQ(filled.DomainLong, "Casa central");
    EXPECT_EQ(filled.DomainMaxUsers, 50);
    EXPECT_EQ(filled.DomainMaxCompanies, 10);
    EXPECT_EQ(filled.IdCompany, 1);
}

TEST_P(Security, InitLoginRefusals)
{
    struct Case {
        std::int32_t domain;
        const char* user;
        const char* company;
        std::int32_t code;
    };
    for (const Case& c : std::vector<Case>{
             {1, "", "", 1005},            // no user name
             {1, "nadie", "", 1005},       // no such user in the domain
             {0, "ana", "", 1005},         // ana is no general administrator
             {1, "ana", "Oeste", 1004},    // no such company
             {1, "José", "Norte", 1016},   // a company that does not list the user
             {2, "marta", "Este", 1517},   // a domain this computer's server does not serve
             {1, "luis", "", 0},
             {0, "admin", "", 0}}) {
        std::string text = SessionRecordToText(Record(c.domain, c.user, c.company, "CAJA-1"));
        Variant value;
        data_->InitLogin(text, value);
        EXPECT_EQ(Code(value), c.code) << c.user << " " << c.company << ": " << Message(value);
    }
}

// A server configured to go by another name checks the domains that server serves: SRV01 serves
// domain 2, which is disabled, where this computer (PC-01) serves no such domain.
TEST_P(Security, TheConfiguredServerNameDecidesTheDomainsServed)
{
    std::string text = SessionRecordToText(Record(2, "marta", "Este", "CAJA-1"));
    Variant value;
    data_->InitLogin(text, value);
    EXPECT_EQ(Code(value), 1517) << Message(value);

    IniFile(common() / "Services.Ini").writeString("Vostrel", "ComputerName", "srv01");
    text = SessionRecordToText(Record(2, "marta", "Este", "CAJA-1"));
    data_->InitLogin(text, value);
    EXPECT_EQ(Code(value), 1524) << Message(value);
}

// Without a configured name, the host the call runs in names the server: a host standing for SRV01
// checks SRV01's domains, as its descriptors name SRV01.
TEST_P(Security, TheHostOfTheCallNamesTheServerWhenNoneIsConfigured)
{
    ObjectContext context("srv01");
    ObjectContext::Scope running(context);
    std::string text = SessionRecordToText(Record(2, "marta", "Este", "CAJA-1"));
    Variant value;
    data_->InitLogin(text, value);
    EXPECT_EQ(Code(value), 1524) << Message(value);
}

TEST_P(Security, ValidateClientDescriptorFillsTheRecordOfTheSession)
{
    recSessionProperties r = Record(1, "ana", "Norte", "Caja-1");
    r.TotalAccess = true;
    const recSessionProperties added = Added(r, Variant::bytes("\x80"), Variant::bytes("\x01"));

    recSessionProperties in = DescriptorsOf(added);
    in.MaxFinder = true;
    std::string text = SessionRecordToText(in);
    Variant talvo, custom, value;
    data_->ValidateClientDescriptor(text, custom, talvo, value);
    ASSERT_EQ(Message(value), "");
    const recSessionProperties out = SessionRecordFromText(text);
    EXPECT_EQ(out.HlNumber, key_);
    EXPECT_EQ(out.UserName, "ana");
    EXPECT_EQ(out.IdUsuario, 1);
    EXPECT_EQ(out.IdDomain, 1);
    EXPECT_EQ(out.Domain, "CENTRAL");
    EXPECT_EQ(out.IdCompany, 1);
    EXPECT_EQ(out.CompanyName, "Norte");
    EXPECT_EQ(out.TerminalName, "Caja-1");
    EXPECT_TRUE(out.TotalAccess);
    EXPECT_TRUE(out.MaxFinder);   // left as the caller sent it
    EXPECT_EQ(out.CountryCode, "CL");
    EXPECT_THAT(out.StrConnection, HasSubstr("db_norte"));
    EXPECT_THAT(out.StrConnectionShape, HasSubstr("MSDataShape"));
    EXPECT_EQ(talvo, Variant::bytes("\x80"));
    EXPECT_EQ(custom, Variant::bytes("\x01"));
    EXPECT_NE(SessionOf(added)->LastLoginDate, 0);
    EXPECT_EQ(SessionOf(added)->State, "LOGIN");
}

// Descriptors no installation holds, malformed texts and another installation's key are answered
// with their texts in the result, never a crash.
TEST_P(Security, ValidateClientDescriptorRefusals)
{
    const recSessionProperties added = Added(Record(1, "ana", "Norte", "CAJA-1"));
    const std::string unknown = "Session no registrada en el sistema";
    struct Case {
        std::string text;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"", unknown},
             {"basura sin igual\r\n=\r\n==\r\n", unknown},
             {SessionRecordToText(DescriptorsOf(Added(Record(1, "luis", "Norte", "X")), "")) + "UserDescriptor=z\r\n",
              ""},
             {"UserDescriptor=" + added.UserDescriptor + "\r\n", unknown},
             {"CompanyDescriptor=" + added.CompanyDescriptor + "\r\n", unknown},
             {SessionRecordToText(DescriptorsOf(added, "OTRA000001")),
              "La llave asignada a la session en la plataforma del sistema difiere de la llave que esta intentando "
              "validar"},
             {SessionRecordToText(DescriptorsOf(added, "  ")), ""}}) {
        std::string text = c.text;
        Variant talvo, custom, value;
        data_->ValidateClientDescriptor(text, custom, talvo, value);
        if (c.message.empty())
            EXPECT_EQ(Message(value), "") << c.text;
        else
            EXPECT_THAT(Message(value), HasSubstr(c.message)) << c.text;
    }
}

// A refresh that failed half-way leaves the session without its user: it is not validated (1014)
// until a refresh succeeds.
TEST_P(Security, SessionLeftWithoutUserByAFailedRefreshIsNotValidated)
{
    const recSessionProperties added = Added(Record(1, "ana", "Norte", "CAJA-1"));
    Execute("ALTER TABLE FuenteActualizacion RENAME TO FuenteVieja");
    Variant value;
    data_->Refresh(reAll, "", value);   // every installation: failures are only logged
    EXPECT_EQ(Message(value), "");
    data_->Refresh(reAll, key_, value);
    EXPECT_NE(Message(value), "");

    std::string text = SessionRecordToText(DescriptorsOf(added));
    Variant talvo, custom;
    data_->ValidateClientDescriptor(text, custom, talvo, value);
    EXPECT_EQ(Code(value), 1014) << Message(value);

    Execute("ALTER TABLE FuenteVieja RENAME TO FuenteActualizacion");
    data_->Refresh(reAll, key_, value);
    data_->ValidateClientDescriptor(text, custom, talvo, value);
    EXPECT_EQ(Message(value), "");
}

TEST_P(Security, AssignRolMergesTheRolesOrGivesAdministratorAccess)
{
    recSessionProperties ana = Added(Record(1, "ana", "Norte", "CAJA-1"));
    std::string text = SessionRecordToText(ana);
    Variant talvo, custom, value;
    data_->AssignRol(text, custom, talvo, value);
    ASSERT_EQ(Message(value), "");
    recSessionProperties out = SessionRecordFromText(text);
    EXPECT_FALSE(out.TotalAccess);
    EXPECT_TRUE(out.MaxFinder);   // "Vendedor"
    EXPECT_EQ(out.FinderMaxRecords, 500);
    EXPECT_TRUE(HasAccessBit(1000, talvo, custom));
    EXPECT_TRUE(HasAccessBit(2000, talvo, custom));
    EXPECT_FALSE(HasAccessBit(2010, talvo, custom));

    recSessionProperties admin = Added(Record(0, "admin", "", "CAJA-2"));
    admin.TotalAccess = true;
    text = SessionRecordToText(admin);
    data_->AssignRol(text, custom, talvo, value);
    ASSERT_EQ(Message(value), "");
    EXPECT_FALSE(SessionRecordFromText(text).TotalAccess);
    EXPECT_TRUE(HasAccessBit(7, talvo, custom));
    EXPECT_FALSE(HasAccessBit(2000, talvo, custom));

    // A user without roles in the company.
    Execute("DELETE FROM Permiso WHERE IdUsuario = 1");
    text = SessionRecordToText(ana);
    data_->AssignRol(text, custom, talvo, value);
    EXPECT_EQ(Code(value), 1010);
}

TEST_P(Security, InformationForCompanyOfTheSessionDomain)
{
    const recSessionProperties ana = Added(Record(1, "ana", "Norte", "CAJA-1"));
    std::string text = SessionRecordToText(ana);
    std::string name = "antes", plain = "antes", shaped = "antes";
    Variant value;
    data_->GetInformationForCompany(text, 1, name, plain, shaped, value);
    EXPECT_EQ(Message(value), "");
    EXPECT_EQ(name, "Norte");
    EXPECT_THAT(plain, HasSubstr("db_norte"));
    EXPECT_EQ(text, SessionRecordToText(ana));

    // Company 3 belongs to another domain; 9 to none.
    for (std::int32_t company : {3, 9}) {
        name = plain = shaped = "antes";
        data_->GetInformationForCompany(text, company, name, plain, shaped, value);
        EXPECT_EQ(Message(value), "");
        EXPECT_EQ(name + plain + shaped, "antesantesantes") << company;
    }
}

// Every session of the installation is listed; the client descriptors only for a caller with
// total access or a general administrator.
TEST_P(Security, LogUsersShowDescriptorsOnlyToAdministrators)
{
    recSessionProperties total = Record(1, "luis", "Norte", "CAJA-3");
    total.TotalAccess = true;
    const recSessionProperties caller = Added(Record(1, "ana", "Norte", "CAJA-1"));
    const recSessionProperties admin = Added(Record(0, "admin", "", "CAJA-2"));
    const recSessionProperties luis = Added(total);
    struct Case {
        recSessionProperties caller;
        bool sees;
    };
    for (const Case& c : std::vector<Case>{{caller, false}, {admin, true}, {luis, true}, {Record(1, "x", "", "y"), false}}) {
        std::string text = SessionRecordToText(c.caller);
        Variant data, value;
        data_->GetLogUsersByDomain(text, 2, data, value);
        ASSERT_EQ(Message(value), "");
        EXPECT_EQ(dictionary::testing::FieldNames(data),
                  "TerminalName,IdUser,Usuario,StartLogin,LastLogin,IdCompany,Empresa,Session");
        EXPECT_EQ(dictionary::testing::ColumnText(data, "Usuario"), "ana,admin,luis,");
        EXPECT_EQ(dictionary::testing::ColumnText(data, "TerminalName"), "CAJA-1,CAJA-2,CAJA-3,");
        EXPECT_EQ(dictionary::testing::ColumnText(data, "Empresa"), "Norte,,Norte,");
        const std::string sessions = dictionary::testing::ColumnText(data, "Session");
        if (c.sees)
            EXPECT_EQ(sessions, SessionOf(caller)->ClientDescriptor() + "," + SessionOf(admin)->ClientDescriptor() +
                                    "," + SessionOf(luis)->ClientDescriptor() + ",");
        else
            EXPECT_EQ(sessions, ",,,") << c.caller.UserName;
    }
}

TEST_P(Security, ValidServersByNameOrAddressIgnoringCase)
{
    struct Case {
        const char* server;
        std::int32_t code;
    };
    for (const Case& c : std::vector<Case>{{"srv01", 0}, {"10.0.0.2", 0}, {"pc-01", 0}, {"SRV09", 1007}, {"", 1007}}) {
        Variant value;
        data_->IsValidServer(key_, c.server, value);
        EXPECT_EQ(Code(value), c.code) << c.server;
    }
}

// Programs of the administration module (51) are never registered and always count as registered;
// a number the dictionary does not know is refused.
TEST_P(Security, RegisteredPrograms)
{
    const recSessionProperties ana = Added(Record(1, "ana", "Norte", "CAJA-1"));
    std::string text = SessionRecordToText(ana);
    const auto registered = [&](std::int32_t process) {
        bool result = false;
        Variant value;
        data_->IsAppRegistered(text, process, result, value);
        EXPECT_EQ(Message(value), "") << process;
        return result;
    };
    Variant value;
    data_->RegisterApp(text, 4242, value);
    EXPECT_EQ(Code(value), 1641);
    data_->RegisterApp(text, 0, value);
    EXPECT_EQ(Message(value), "");

    EXPECT_FALSE(registered(1010));
    data_->RegisterApp(text, 1010, value);
    EXPECT_EQ(Message(value), "");
    EXPECT_TRUE(registered(1010));
    data_->UnRegisterApp(text, 1010, value);
    EXPECT_FALSE(registered(1010));

    data_->RegisterApp(text, 7, value);
    EXPECT_EQ(Message(value), "");
    EXPECT_EQ(SessionOf(ana)->TD_ActiveProcesses().Count(), 0u);
    EXPECT_TRUE(registered(7));
    EXPECT_TRUE(registered(4242));   // unknown to the dictionary

    // A record that names no live session.
    std::string stranger = SessionRecordToText(Record(1, "ana", "Norte", "OTRA"));
    bool result = true;
    data_->IsAppRegistered(stranger, 1010, result, value);
    EXPECT_EQ(Code(value), 1014);
    EXPECT_FALSE(result);
    data_->RegisterApp(stranger, 1010, value);
    EXPECT_EQ(Code(value), 1014);
    data_->UnRegisterApp(stranger, 1010, value);
    EXPECT_EQ(Code(value), 1014);
}

TEST_P(Security, SystemInfoXmlIsNotProvided)
{
    std::string xml = "antes";
    try {
        data_->GetSystemInfoXML(xml);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Implementar!!!");
    }
    EXPECT_EQ(xml, "");
}

KV_DICTIONARY_BACKENDS(Security);

} // namespace
} // namespace kv::objects::testing
