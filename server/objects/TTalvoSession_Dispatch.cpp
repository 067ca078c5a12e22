// The late-bound face of the session object. Methods and property accessors of its interfaces share
// dispatch ids (ISessionProperties numbers its members like ITalvoSession): a method call goes to
// ITalvoSession or ITalvoSecurity, a property get or put to ISessionProperties.

#include "server/objects/TTalvoSessionDispatch.h"

namespace kv::objects {

namespace sessiondispatch {
namespace {

// Adds the method half of the late-bound face, drawing ids from both ITalvoSession (ds) and
// ITalvoSecurity (dy) into one table. The count given with each entry is every argument the method
// takes, outputs included. Every output is first seeded with `initial`, so a method that leaves it
// alone hands back the caller's own value. Every output is then written back through `out`, which
// only touches arguments passed by reference.
void addMethods(DispatchTableOf<S>& table)
{
    // The count of 3 is descriptor, output and Value. `oneOut` reads argument 0 as the descriptor
    // string, seeds the output from argument 1, then writes argument 1 and the Value into argument
    // 2.
    table.add(ds::GetUserName, "GetUserName", DISPATCH_METHOD, 3, oneOut<std::string>(&S::GetUserName));
    table.add(ds::GetCompanyName, "GetCompanyName", DISPATCH_METHOD, 3, oneOut<std::string>(&S::GetCompanyName));
    table.add(ds::GetTerminalName, "GetTerminalName", DISPATCH_METHOD, 3, oneOut<std::string>(&S::GetTerminalName));
    table.add(ds::AuditTechnicalEvent, "AuditTechnicalEvent", DISPATCH_METHOD, 3, oneOut<bool>(&S::AuditTechnicalEvent));
    table.add(ds::AuditLogicalEvent, "AuditLogicalEvent", DISPATCH_METHOD, 3, oneOut<bool>(&S::AuditLogicalEvent));
    table.add(ds::AuditSecurityEvent, "AuditSecurityEvent", DISPATCH_METHOD, 3, oneOut<bool>(&S::AuditSecurityEvent));
    table.add(ds::GetCompanyOLAPServer, "GetCompanyOLAPServer", DISPATCH_METHOD, 3,
              oneOut<std::string>(&S::GetCompanyOLAPServer));
    table.add(ds::GetCompanyOLAPDatabase, "GetCompanyOLAPDatabase", DISPATCH_METHOD, 3,
              oneOut<std::string>(&S::GetCompanyOLAPDatabase));
    // ITalvoSecurity members go into the same table as ITalvoSession's. Their ids come from the dy
    // namespace and sit beside the ds ones.
    table.add(dy::IsTalvo, "IsTalvo", DISPATCH_METHOD, 3, oneOut<bool>(&S::IsTalvo));
    table.add(dy::GetMaxFinder, "GetMaxFinder", DISPATCH_METHOD, 3, oneOut<bool>(&S::GetMaxFinder));
    // GetLogUsers answers a Variant, so its output keeps whatever kind the method puts in it
    // rather than being converted to a fixed type.
    table.add(dy::GetLogUsers, "GetLogUsers", DISPATCH_METHOD, 3, oneOut<Variant>(&S::GetLogUsers));

    // Entries that do not fit the one-output shape are written out by hand. Here the 4 arguments
    // are descriptor, company id, name (in/out, index 2) and Value (index 3).
    table.method(ds::GetCompanyNameByCompanyID, "GetCompanyNameByCompanyID", 4, [](S& s, Args a) {
        std::string name = initial<std::string>(a, 2);
        Variant value;
        s.GetCompanyNameByCompanyID(a.get<std::string>(0), a.get<std::int32_t>(1), name, value);
        out(a, 2, Variant(name));
        out(a, 3, value);
    });
    // Alive takes no input: its only argument, index 0, is the Value it reports into.
    table.method(ds::Alive, "Alive", 1, [](S& s, Args a) {
        Variant value;
        s.Alive(value);
        out(a, 0, value);
    });
    // The HL number is carried as a Variant both ways, so whatever kind the caller passed is kept
    // unless the method replaces it.
    table.method(ds::GetHLNumber, "GetHLNumber", 2, [](S& s, Args a) {
        Variant hlNumber = initial<Variant>(a, 0);
        Variant value;
        s.GetHLNumber(hlNumber, value);
        out(a, 0, hlNumber);
        out(a, 1, value);
    });
    // The system mode travels as a 32-bit integer at index 0, followed by the Value at index 1.
    table.method(ds::GetSystemMode, "GetSystemMode", 2, [](S& s, Args a) {
        std::int32_t mode = initial<std::int32_t>(a, 0);
        Variant value;
        s.GetSystemMode(mode, value);
        out(a, 0, Variant(mode));
        out(a, 1, value);
    });
    // Argument 1 is a plain boolean input that is read, never written. Only the connection string
    // at index 2 and the Value at index 3 go back.
    table.method(dy::DBConnection, "DBConnection", 4, [](S& s, Args a) {
        std::string connection = initial<std::string>(a, 2);
        Variant value;
        s.DBConnection(a.get<std::string>(0), a.get<bool>(1), connection, value);
        out(a, 2, Variant(connection));
        out(a, 3, value);
    });
    // Both strings at 0 and 1 are inputs. The flag at index 2 starts from the caller's value and
    // is returned with the Value.
    table.method(dy::UseVerticalFilter, "UseVerticalFilter", 4, [](S& s, Args a) {
        bool ok = initial<bool>(a, 2);
        Variant value;
        s.UseVerticalFilter(a.get<std::string>(0), a.get<std::string>(1), ok, value);
        out(a, 2, Variant(ok));
        out(a, 3, value);
    });
    // The 8 arguments are a descriptor, six in/out fields at indexes 1 to 6, and the Value at 7.
    // Each field is seeded from the caller, so an absent or mistyped one starts at its type's
    // default (0, empty string or false) before the method fills it.
    table.method(dy::GetDomainInformation, "GetDomainInformation", 8, [](S& s, Args a) {
        std::int32_t id = initial<std::int32_t>(a, 1);
        std::string domain = initial<std::string>(a, 2);
        std::string longDomain = initial<std::string>(a, 3);
        bool enable = initial<bool>(a, 4);
        std::int32_t maxUsers = initial<std::int32_t>(a, 5);
        std::int32_t maxCompanies = initial<std::int32_t>(a, 6);
        Variant value;
        s.GetDomainInformation(a.get<std::string>(0), id, domain, longDomain, enable, maxUsers, maxCompanies, value);
        out(a, 1, Variant(id));
        out(a, 2, Variant(domain));
        out(a, 3, Variant(longDomain));
        out(a, 4, Variant(enable));
        out(a, 5, Variant(maxUsers));
        out(a, 6, Variant(maxCompanies));
        out(a, 7, value);
    });
    // The information kind arrives as a 32-bit integer and is handed on as the reInformation value
    // with the same number. Argument 1 is a string input, and the Value is returned at index 2.
    table.method(dy::RefreshInformation, "RefreshInformation", 3, [](S& s, Args a) {
        Variant value;
        s.RefreshInformation(static_cast<reInformation>(a.get<std::int32_t>(0)), a.get<std::string>(1), value);
        out(a, 2, value);
    });
    // The same as RefreshInformation without the string input, so the Value moves to index 1.
    table.method(dy::RefreshInformationSimple, "RefreshInformationSimple", 2, [](S& s, Args a) {
        Variant value;
        s.RefreshInformationSimple(static_cast<reInformation>(a.get<std::int32_t>(0)), value);
        out(a, 1, value);
    });
    // Two in/out strings, the connection at 2 and the shaped connection at 3, sit between the
    // inputs and the Value at 4.
    table.method(dy::GetDbConnectionsByCompanyId, "GetDbConnectionsByCompanyId", 5, [](S& s, Args a) {
        std::string connection = initial<std::string>(a, 2);
        std::string shaped = initial<std::string>(a, 3);
        Variant value;
        s.GetDbConnectionsByCompanyId(a.get<std::string>(0), a.get<std::int32_t>(1), connection, shaped, value);
        out(a, 2, Variant(connection));
        out(a, 3, Variant(shaped));
        out(a, 4, value);
    });
}

// Adds the ISessionProperties accessors. Their ids share numbering with the methods, so a property
// get or put reaches these entries while a method call reaches the ones added above.
void addProperties(DispatchTableOf<S>& table)
{
    // Each property call returns the table, letting the entries chain. UserQryType and UserType
    // are exposed as 32-bit integers: a get widens the enum and a put casts the integer back to
    // enQryType or enTypeUser. Password is registered with a getter only, so it has no put entry.
    table.property<std::string>(dp::UserName, "UserName", &S::Get_UserName, &S::Set_UserName)
        .property<std::int32_t>(dp::IdUsuario, "IdUsuario", &S::Get_IdUsuario, &S::Set_IdUsuario)
        .property<std::string>(dp::CompanyName, "CompanyName", &S::Get_CompanyName, &S::Set_CompanyName)
        .property<std::string>(dp::TerminalName, "TerminalName", &S::Get_TerminalName, &S::Set_TerminalName)
        .property<std::string>(dp::UserDescriptor, "UserDescriptor", &S::Get_UserDescriptor, &S::Set_UserDescriptor)
        .property<std::string>(dp::CompanyDescriptor, "CompanyDescriptor", &S::Get_CompanyDescriptor,
                               &S::Set_CompanyDescriptor)
        .property<std::int32_t>(dp::IdDomain, "IdDomain", &S::Get_IdDomain, &S::Set_IdDomain)
        .property<std::string>(dp::Domain, "Domain", &S::Get_Domain, &S::Set_Domain)
        .property<std::string>(dp::FullUserName, "FullUserName", &S::Get_FullUserName, &S::Set_FullUserName)
        .property<std::int32_t>(
            dp::UserQryType, "UserQryType", [](S& s) { return std::int32_t{s.Get_UserQryType()}; },
            [](S& s, std::int32_t v) { s.Set_UserQryType(static_cast<enQryType>(v)); })
        .property<std::int32_t>(
            dp::UserType, "UserType", [](S& s) { return std::int32_t{s.Get_UserType()}; },
            [](S& s, std::int32_t v) { s.Set_UserType(static_cast<enTypeUser>(v)); })
        .getter(dp::Password, "Password", &S::Get_Password)
        .property<std::int32_t>(dp::IdCompany, "IdCompany", &S::Get_IdCompany, &S::Set_IdCompany)
        .property<std::string>(dp::StrConnection, "StrConnection", &S::Get_StrConnection, &S::Set_StrConnection)
        .property<std::string>(dp::StrConnectionShape, "StrConnectionShape", &S::Get_StrConnectionShape,
                               &S::Set_StrConnectionShape)
        .property<std::int32_t>(dp::FinderMaxRecords, "FinderMaxRecords", &S::Get_FinderMaxRecords,
                                &S::Set_FinderMaxRecords)
        .property<std::int32_t>(dp::MultidimMaxRecords, "MultidimMaxRecords", &S::Get_MultidimMaxRecords,
                                &S::Set_MultidimMaxRecords)
        .property<std::int32_t>(dp::MaxReportSize, "MaxReportSize", &S::Get_MaxReportSize, &S::Set_MaxReportSize)
        .property<bool>(dp::TotalAccess, "TotalAccess", &S::Get_TotalAccess, &S::Set_TotalAccess)
        .property<Variant>(dp::TalvoAccess, "TalvoAccess", &S::Get_TalvoAccess, &S::Set_TalvoAccess)
        .property<Variant>(dp::CustomAccess, "CustomAccess", &S::Get_CustomAccess, &S::Set_CustomAccess)
        .property<bool>(dp::MaxFinder, "MaxFinder", &S::Get_MaxFinder, &S::Set_MaxFinder)
        .property<std::string>(dp::OLAPServer, "OLAPServer", &S::Get_OLAPServer, &S::Set_OLAPServer)
        .property<std::string>(dp::OLAPDatabase, "OLAPDatabase", &S::Get_OLAPDatabase, &S::Set_OLAPDatabase)
        .property<bool>(dp::AuditLogical, "AuditLogical", &S::Get_AuditLogical, &S::Set_AuditLogical)
        .property<bool>(dp::AuditSecurity, "AuditSecurity", &S::Get_AuditSecurity, &S::Set_AuditSecurity)
        .property<bool>(dp::AuditTechnical, "AuditTechnical", &S::Get_AuditTechnical, &S::Set_AuditTechnical)
        .property<std::string>(dp::DomainLong, "DomainLong", &S::Get_DomainLong, &S::Set_DomainLong)
        .property<std::int32_t>(dp::DomainMaxUsers, "DomainMaxUsers", &S::Get_DomainMaxUsers, &S::Set_DomainMaxUsers)
        .property<std::int32_t>(dp::DomainMaxCompanies, "DomainMaxCompanies", &S::Get_DomainMaxCompanies,
                                &S::Set_DomainMaxCompanies)
        .property<std::string>(dp::HlNumber, "HlNumber", &S::Get_HlNumber, &S::Set_HlNumber)
        .property<std::string>(dp::CountryCode, "CountryCode", &S::Get_CountryCode, &S::Set_CountryCode);
}

// The table is named by ProgId_TalvoSession. The member groups declared in the shared header, each
// defined in its own file, are added after this file's methods and before the properties.
DispatchTableOf<S> makeTable()
{
    DispatchTableOf<S> table(ProgId_TalvoSession);
    addMethods(table);
    addSignOnMembers(table);
    addPermissionMembers(table);
    addQueryMembers(table);
    addProperties(table);
    return table;
}

} // namespace
} // namespace sessiondispatch

// The function-local static is built on the first call and shared by every session object
// afterwards. Because the function is noexcept, an exception thrown while building the table ends
// the program rather than reaching the caller.
const DispatchTable& TTalvoSession::dispatchTable() const noexcept
{
    static const DispatchTableOf<TTalvoSession> table = sessiondispatch::makeTable();
    return table;
}

} // namespace kv::objects
