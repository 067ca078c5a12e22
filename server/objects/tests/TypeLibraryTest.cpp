// The COM surface's identifiers and ids, checked against the published table.

#include "server/objects/Vostrel_TLB.h"
#include "server/objects/recSessionProperties.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kv::objects {
namespace {

TEST(TypeLibrary, IdentifiersReadAsPublished)
{
    // Each case holds a reference to the library's own constant, so the text is compared with the
    // constant itself.
    const struct {
        const Guid& guid;
        const char* text;
    } cases[] = {
        {LIBID_Vostrel, "{DD81657A-5715-11D3-8D78-00002161471E}"},
        {CLASS_TalvoSession, "{6C7C52C4-623D-11D3-8D8C-00002161471E}"},
        {CLASS_TalvoData, "{23F54358-1E4C-4419-8D30-A1AB48DEF62A}"},
        {IID_ITalvoSession, "{6C7C52C2-623D-11D3-8D8C-00002161471E}"},
        {IID_ITalvoSecurity, "{753C9D22-623E-11D3-8D8C-00002161471E}"},
        {IID_ISessionProperties, "{D8DA0F18-4997-4029-8B9F-ABAC2DAF4C44}"},
        {IID_ITalvoData, "{DD9D7C33-1CDC-46AD-BD73-28B5E7DA4F99}"},
        {IID_ITalvoDataSecurity, "{01F11089-4CBB-4574-9101-8D0BD879FBB0}"},
    };
    // Needs an ordering on Guid. With eight cases, any two equal identifiers leave seven entries,
    // and the size check below fails.
    std::set<Guid> distinct;
    for (const auto& c : cases) {
        // The expected strings fix the format of toString: braces, upper-case hexadecimal and
        // hyphen-separated groups.
        EXPECT_EQ(c.guid.toString(), c.text);
        distinct.insert(c.guid);
    }
    EXPECT_EQ(distinct.size(), std::size(cases));
    EXPECT_EQ(std::string(ProgId_TalvoSession), "Vostrel.TalvoSession");
    // This is checked against LibraryName rather than a literal. The next test pins the same
    // ProgId to "Vostrel.TalvoData" through the class table.
    EXPECT_EQ(std::string(ProgId_TalvoData), std::string(LibraryName) + ".TalvoData");
}

// Both classes, their interfaces with the default first, and the attribute of a class that supports
// transactions; the record's own identifier stands apart from every other.
TEST(TypeLibrary, ClassesCarryTheirInterfacesAndTheTransactionAttribute)
{
    struct Case {
        const char* name;
        const char* clsid;
        const char* progId;
        std::vector<std::string> interfaces;
    };
    const std::vector<Case> cases{
        {"TalvoSession", "{6C7C52C4-623D-11D3-8D8C-00002161471E}", "Vostrel.TalvoSession",
         {"{6C7C52C2-623D-11D3-8D8C-00002161471E}", "{753C9D22-623E-11D3-8D8C-00002161471E}",
          "{D8DA0F18-4997-4029-8B9F-ABAC2DAF4C44}"}},
        {"TalvoData", "{23F54358-1E4C-4419-8D30-A1AB48DEF62A}", "Vostrel.TalvoData",
         {"{DD9D7C33-1CDC-46AD-BD73-28B5E7DA4F99}", "{01F11089-4CBB-4574-9101-8D0BD879FBB0}"}},
    };
    // ASSERT rather than EXPECT, so a count mismatch ends the test before CoClasses()[i] is read.
    // Entries are compared by position, so the table's order must be TalvoSession, then TalvoData.
    ASSERT_EQ(CoClasses().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CoClassEntry& entry = CoClasses()[i];
        EXPECT_EQ(entry.name, cases[i].name);
        EXPECT_EQ(entry.clsid.toString(), cases[i].clsid);
        EXPECT_EQ(entry.progId, cases[i].progId);
        std::vector<std::string> interfaces;
        // The identifiers are turned into strings so that a mismatch prints readable text. The
        // vectors compare element by element, so a reordered list fails.
        for (const Guid& iid : entry.interfaces) interfaces.push_back(iid.toString());
        EXPECT_EQ(interfaces, cases[i].interfaces) << entry.name;
        // Both classes must carry the same attribute identifier. The streamed name says which
        // class failed.
        EXPECT_EQ(entry.customAttribute.toString(), "{17093CC8-9BD2-11CF-AA4F-304BF89C0001}") << entry.name;
    }
    EXPECT_EQ(RECORD_recSessionProperties.toString(), "{EC22B80D-7FFE-4DAF-A690-B71BC7880FC2}");
    // The record's identifier is compared with all nine other constants, the attribute included.
    for (const Guid& other : {LIBID_Vostrel, CLASS_TalvoSession, CLASS_TalvoData, IID_ITalvoSession, IID_ITalvoSecurity,
                              IID_ISessionProperties, IID_ITalvoData, IID_ITalvoDataSecurity, ATTR_TransactionSupported})
        EXPECT_NE(RECORD_recSessionProperties, other);
}

// Each dispatch id is compared with a literal rather than with another constant, so renumbering
// any of them fails here.
TEST(TypeLibrary, DispatchIdsReadAsPublished)
{
    const struct {
        DispId id;
        DispId expected;
    } cases[] = {
        {dispid_ITalvoSession::GetUserCompanies, 1},   {dispid_ITalvoSession::GetServers, 6},
        {dispid_ITalvoSession::GetCompanyNameByCompanyID, 13}, {dispid_ITalvoSession::Alive, 15},
        {dispid_ITalvoSession::GetProcessMetaInfo, 16}, {dispid_ITalvoSession::GetDatasets_rs, 24},
        {dispid_ITalvoSession::GetToolbarMenu_rs, 25}, {dispid_ITalvoSession::GetSystemVersion, 33},
        {dispid_ITalvoSession::GetHLNumber, 204},      {dispid_ITalvoSession::GetLCNServerInformation, 218},
        {dispid_ITalvoSession::GetFiles2, 219},        {dispid_ITalvoSecurity::IsTalvo, 301},
        {dispid_ITalvoSecurity::GetDbConnectionsByCompanyId, 312},
        {dispid_ISessionProperties::UserName, 3},      {dispid_ISessionProperties::MaxFinder, 16},
        {dispid_ISessionProperties::TotalAccess, 17},  {dispid_ISessionProperties::StrConnection, 18},
        {dispid_ISessionProperties::CustomAccess, 24}, {dispid_ISessionProperties::DomainMaxCompanies, 32},
        {dispid_ISessionProperties::HlNumber, 201},    {dispid_ISessionProperties::CountryCode, 202},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.id, c.expected);
}

// One object serves both interfaces, so the invoke kind has to tell these apart.
TEST(TypeLibrary, SessionPropertyIdsShareTheSessionMethodIds)
{
    // Traced through the literals of the previous test, the pairs share 3 (UserName and Login), 6
    // (TerminalName and GetServers), 15 (IdCompany and Alive) and 32 (DomainMaxCompanies and
    // GetFiles).
    const struct {
        DispId property;
        DispId method;
    } collisions[] = {
        {dispid_ISessionProperties::UserName, dispid_ITalvoSession::Login},
        {dispid_ISessionProperties::TerminalName, dispid_ITalvoSession::GetServers},
        {dispid_ISessionProperties::IdCompany, dispid_ITalvoSession::Alive},
        {dispid_ISessionProperties::DomainMaxCompanies, dispid_ITalvoSession::GetFiles},
    };
    for (const auto& c : collisions)
        EXPECT_EQ(c.property, c.method);
    // Id 30 is shared as well; both sides are checked against the literal.
    EXPECT_EQ(dispid_ISessionProperties::DomainLong, 30);
    EXPECT_EQ(dispid_ITalvoSession::GetCompanyOLAPServer, 30);
}

TEST(TypeLibrary, EnumerationsHaveTheirWireValues)
{
    // A compile-time check: if any of these enumerations is not 4 bytes wide, the build stops
    // before any value is compared.
    static_assert(sizeof(enTypeUser) == 4 && sizeof(enQryType) == 4 && sizeof(reInformation) == 4 &&
                  sizeof(enData) == 4);
    EXPECT_EQ(ufNetwork, 1);
    EXPECT_EQ(qtCompleja, 1);
    EXPECT_EQ(rePermisos, 6);
    EXPECT_EQ(reSystem, 8);
    EXPECT_EQ(spCompanyDescriptor, 5);
    EXPECT_EQ(spUpdateSources, 10);
    recSessionProperties record;   // the record still sees the enumerations it holds
    // A default-constructed record must start with UserType ufTalvo and UserQryType qtSimple.
    EXPECT_EQ(record.UserType, ufTalvo);
    EXPECT_EQ(record.UserQryType, qtSimple);
}

} // namespace
} // namespace kv::objects
