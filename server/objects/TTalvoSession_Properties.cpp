// ISessionProperties: plain reads and writes of the activation's session, but for the three
// accessors whose rules callers rely on (UserName trimmed, Domain without its backslash, a blank
// HlNumber reported).

#include "server/objects/TTalvoSession.h"

#include "runtime/text/Text.h"
#include "server/objects/SessionPropertiesText.h"

namespace kv::objects {

// The getter hands back what Set_UserName stored, and that setter passes every value through
// text::trim, so SessionFromRecord and SessionFromText give a trimmed name as well.
std::string TTalvoSession::Get_UserName() { return Session.UserName; }
void TTalvoSession::Set_UserName(const std::string& Value) { Session.UserName = text::trim(Value); }
std::int32_t TTalvoSession::Get_IdUsuario() { return Session.IdUsuario; }
void TTalvoSession::Set_IdUsuario(std::int32_t Value) { Session.IdUsuario = Value; }
std::string TTalvoSession::Get_CompanyName() { return Session.CompanyName; }
void TTalvoSession::Set_CompanyName(const std::string& Value) { Session.CompanyName = Value; }
std::string TTalvoSession::Get_TerminalName() { return Session.TerminalName; }
void TTalvoSession::Set_TerminalName(const std::string& Value) { Session.TerminalName = Value; }
std::string TTalvoSession::Get_UserDescriptor() { return Session.UserDescriptor; }
void TTalvoSession::Set_UserDescriptor(const std::string& Value) { Session.UserDescriptor = Value; }
std::string TTalvoSession::Get_CompanyDescriptor() { return Session.CompanyDescriptor; }
void TTalvoSession::Set_CompanyDescriptor(const std::string& Value) { Session.CompanyDescriptor = Value; }
std::int32_t TTalvoSession::Get_IdDomain() { return Session.IdDomain; }
void TTalvoSession::Set_IdDomain(std::int32_t Value) { Session.IdDomain = Value; }
std::string TTalvoSession::Get_Domain() { return Session.Domain; }

// Callers pass "DOMINIO\" as split from "DOMINIO\usuario"; the last character goes whenever the
// text holds a backslash anywhere, as callers have always relied on.
void TTalvoSession::Set_Domain(const std::string& Value)
{
    Session.Domain = Value;
    // A string holding a backslash is never empty, so pop_back always has a character to remove;
    // with no backslash, the empty string included, the value is stored as given. Examples:
    // "DOMINIO\" becomes "DOMINIO", "A\B" becomes "A\", and "DOMINIO" stays. SessionFromRecord
    // calls this setter, so a stored value that still holds a backslash loses one more character
    // on each load: "A\" read back becomes "A".
    if (Session.Domain.find('\\') != std::string::npos) Session.Domain.pop_back();
}

std::string TTalvoSession::Get_FullUserName() { return Session.FullUserName; }
void TTalvoSession::Set_FullUserName(const std::string& Value) { Session.FullUserName = Value; }
enQryType TTalvoSession::Get_UserQryType() { return Session.UserQryType; }
void TTalvoSession::Set_UserQryType(enQryType Value) { Session.UserQryType = Value; }
enTypeUser TTalvoSession::Get_UserType() { return Session.UserType; }
void TTalvoSession::Set_UserType(enTypeUser Value) { Session.UserType = Value; }
// Password has only a getter here and SessionFromRecord never writes it, so loading a session from
// text or from data leaves the object's own password in place.
std::string TTalvoSession::Get_Password() { return Session.Password; }
std::int32_t TTalvoSession::Get_IdCompany() { return Session.IdCompany; }
void TTalvoSession::Set_IdCompany(std::int32_t Value) { Session.IdCompany = Value; }
std::string TTalvoSession::Get_StrConnection() { return Session.StrConnection; }
void TTalvoSession::Set_StrConnection(const std::string& Value) { Session.StrConnection = Value; }
std::string TTalvoSession::Get_StrConnectionShape() { return Session.StrConnectionShape; }
void TTalvoSession::Set_StrConnectionShape(const std::string& Value) { Session.StrConnectionShape = Value; }
std::int32_t TTalvoSession::Get_FinderMaxRecords() { return Session.FinderMaxRecords; }
void TTalvoSession::Set_FinderMaxRecords(std::int32_t Value) { Session.FinderMaxRecords = Value; }
std::int32_t TTalvoSession::Get_MultidimMaxRecords() { return Session.MultidimMaxRecords; }
void TTalvoSession::Set_MultidimMaxRecords(std::int32_t Value) { Session.MultidimMaxRecords = Value; }
std::int32_t TTalvoSession::Get_MaxReportSize() { return Session.MaxReportSize; }
void TTalvoSession::Set_MaxReportSize(std::int32_t Value) { Session.MaxReportSize = Value; }
bool TTalvoSession::Get_TotalAccess() { return Session.TotalAccess; }
void TTalvoSession::Set_TotalAccess(bool Value) { Session.TotalAccess = Value; }
// TalvoAccess and CustomAccess live on the object rather than in Session. SessionToText and
// SessionForData work on Session alone, so they carry neither, and SessionFromRecord does not
// restore them.
Variant TTalvoSession::Get_TalvoAccess() { return TalvoAccess; }
void TTalvoSession::Set_TalvoAccess(const Variant& Value) { TalvoAccess = Value; }
Variant TTalvoSession::Get_CustomAccess() { return CustomAccess; }
void TTalvoSession::Set_CustomAccess(const Variant& Value) { CustomAccess = Value; }
bool TTalvoSession::Get_MaxFinder() { return Session.MaxFinder; }
void TTalvoSession::Set_MaxFinder(bool Value) { Session.MaxFinder = Value; }
std::string TTalvoSession::Get_OLAPServer() { return Session.OLAPServer; }
void TTalvoSession::Set_OLAPServer(const std::string& Value) { Session.OLAPServer = Value; }
std::string TTalvoSession::Get_OLAPDatabase() { return Session.OLAPDatabase; }
void TTalvoSession::Set_OLAPDatabase(const std::string& Value) { Session.OLAPDatabase = Value; }
bool TTalvoSession::Get_AuditLogical() { return Session.AuditLogical; }
void TTalvoSession::Set_AuditLogical(bool Value) { Session.AuditLogical = Value; }
bool TTalvoSession::Get_AuditSecurity() { return Session.AuditSecurity; }
void TTalvoSession::Set_AuditSecurity(bool Value) { Session.AuditSecurity = Value; }
bool TTalvoSession::Get_AuditTechnical() { return Session.AuditTechnical; }
void TTalvoSession::Set_AuditTechnical(bool Value) { Session.AuditTechnical = Value; }
std::string TTalvoSession::Get_DomainLong() { return Session.DomainLong; }
void TTalvoSession::Set_DomainLong(const std::string& Value) { Session.DomainLong = Value; }
std::int32_t TTalvoSession::Get_DomainMaxUsers() { return Session.DomainMaxUsers; }
void TTalvoSession::Set_DomainMaxUsers(std::int32_t Value) { Session.DomainMaxUsers = Value; }
std::int32_t TTalvoSession::Get_DomainMaxCompanies() { return Session.DomainMaxCompanies; }
void TTalvoSession::Set_DomainMaxCompanies(std::int32_t Value) { Session.DomainMaxCompanies = Value; }

std::string TTalvoSession::Get_HlNumber()
{
    // The blank test runs on a trimmed copy, so "   " counts as blank too. It only logs an ltFail
    // line and still returns the stored, untrimmed value. DictionaryMethod reads the installation
    // through this getter, so each dictionary call made while no installation is set writes this
    // line.
    if (text::trim(Session.HlNumber).empty()) ObjectLog().WriteLog(ltFail, "TTalvoSession.Get_HLNumber - HLNumber en Blanco");
    return Session.HlNumber;
}

// Stored as given, without trimming; a blank number is only noticed when Get_HlNumber is called.
void TTalvoSession::Set_HlNumber(const std::string& Value) { Session.HlNumber = Value; }
std::string TTalvoSession::Get_CountryCode() { return Session.CountryCode; }
void TTalvoSession::Set_CountryCode(const std::string& Value) { Session.CountryCode = Value; }

// The session object writes every field, Password included, as the record converter does.
std::string TTalvoSession::SessionToText() const { return SessionRecordToText(Session); }

// SessionRecordFromText builds a whole record and SessionFromRecord applies it, so the trimming
// and backslash rules of the setters hold for text input too.
void TTalvoSession::SessionFromText(const std::string& text) { SessionFromRecord(SessionRecordFromText(text)); }

// The data object of this process takes the record itself; its texts are kept to single lines as
// the text would keep them, both ways, so that either form gives the same session.
recSessionProperties TTalvoSession::SessionForData() const
{
    // Works on a copy, so the object's own Session keeps its texts unchanged while the data object
    // gets the single-line form.
    recSessionProperties session = Session;
    MakeTextsSingleLine(session);
    return session;
}

void TTalvoSession::SessionFromData(recSessionProperties session)
{
    // The record arrives by value, so it can be made single-line in place before it is applied; a
    // record from the data object then lands the same as one read back from text.
    MakeTextsSingleLine(session);
    SessionFromRecord(session);
}

// Through the put accessors, as a text read back is taken; the password stays the object's own.
void TTalvoSession::SessionFromRecord(const recSessionProperties& read)
{
    // Each setter writes only its own field, so their order does not matter. Password, TalvoAccess
    // and CustomAccess are left as they are.
    Set_UserName(read.UserName);
    Set_IdUsuario(read.IdUsuario);
    Set_CompanyName(read.CompanyName);
    Set_TerminalName(read.TerminalName);
    Set_UserDescriptor(read.UserDescriptor);
    Set_CompanyDescriptor(read.CompanyDescriptor);
    Set_IdDomain(read.IdDomain);
    Set_Domain(read.Domain);
    Set_FullUserName(read.FullUserName);
    Set_UserQryType(read.UserQryType);
    Set_UserType(read.UserType);
    Set_IdCompany(read.IdCompany);
    Set_StrConnection(read.StrConnection);
    Set_StrConnectionShape(read.StrConnectionShape);
    Set_FinderMaxRecords(read.FinderMaxRecords);
    Set_MultidimMaxRecords(read.MultidimMaxRecords);
    Set_MaxReportSize(read.MaxReportSize);
    Set_TotalAccess(read.TotalAccess);
    Set_MaxFinder(read.MaxFinder);
    Set_OLAPServer(read.OLAPServer);
    Set_OLAPDatabase(read.OLAPDatabase);
    Set_AuditLogical(read.AuditLogical);
    Set_AuditSecurity(read.AuditSecurity);
    Set_AuditTechnical(read.AuditTechnical);
    Set_DomainLong(read.DomainLong);
    Set_DomainMaxUsers(read.DomainMaxUsers);
    Set_DomainMaxCompanies(read.DomainMaxCompanies);
    // Set_HlNumber does not log, so a blank installation number is taken silently here and
    // reported only on the next Get_HlNumber.
    Set_HlNumber(read.HlNumber);
    Set_CountryCode(read.CountryCode);
}

} // namespace kv::objects
