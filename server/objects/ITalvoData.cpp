// The data object's security methods in their session-text form: a failed call leaves the caller's
// text as it was.

#include "server/objects/ITalvoData.h"

#include "server/objects/SessionPropertiesText.h"

namespace kv::objects {
namespace {

// Reads the text into a record, lets the call change it, and writes the text back only when Value
// is Empty after the call. If reading the text raises, neither ASession nor Value changes. If the
// call leaves an error result, the record's changes are dropped and the caller keeps its old text.
template <class Call>
void ThroughRecord(std::string& ASession, const Variant& Value, Call&& call)
{
    recSessionProperties session = SessionRecordFromText(ASession);
    call(session);
    if (Value.isEmpty()) ASession = SessionRecordToText(session);
}

} // namespace

void ITalvoDataSecurity::ValidateClientDescriptor(std::string& ASession, Variant& aCustomAccess, Variant& aTalvoAccess,
                                          Variant& Value)
{
    ThroughRecord(ASession, Value, [&](recSessionProperties& session) {
        // The recSessionProperties& argument selects the virtual record form, so this is no
        // recursion into the text form.
        ValidateClientDescriptor(session, aCustomAccess, aTalvoAccess, Value);
    });
}

void ITalvoDataSecurity::InitLogin(std::string& ASession, Variant& Value)
{
    ThroughRecord(ASession, Value, [&](recSessionProperties& session) { InitLogin(session, Value); });
}

void ITalvoDataSecurity::AssignRol(std::string& ASession, Variant& aCustomAccess, Variant& aTalvoAccess, Variant& Value)
{
    ThroughRecord(ASession, Value,
                  [&](recSessionProperties& session) { AssignRol(session, aCustomAccess, aTalvoAccess, Value); });
}

// The outputs other than ASession are written straight through by the record form, so they may
// change even when the text is not written back.
void ITalvoDataSecurity::GetInformationForCompany(std::string& ASession, std::int32_t companyId, std::string& aCompanyName,
                                          std::string& aStrConn, std::string& aStrConnShp, Variant& Value)
{
    ThroughRecord(ASession, Value, [&](recSessionProperties& session) {
        GetInformationForCompany(session, companyId, aCompanyName, aStrConn, aStrConnShp, Value);
    });
}

void ITalvoDataSecurity::GetLogUsersByDomain(std::string& ASession, std::int32_t domainId, Variant& Data, Variant& Value)
{
    ThroughRecord(ASession, Value,
                  [&](recSessionProperties& session) { GetLogUsersByDomain(session, domainId, Data, Value); });
}

void ITalvoDataSecurity::RegisterApp(std::string& ASession, std::int32_t process, Variant& Value)
{
    ThroughRecord(ASession, Value, [&](recSessionProperties& session) { RegisterApp(session, process, Value); });
}

void ITalvoDataSecurity::UnRegisterApp(std::string& ASession, std::int32_t process, Variant& Value)
{
    ThroughRecord(ASession, Value, [&](recSessionProperties& session) { UnRegisterApp(session, process, Value); });
}

// aResult is set directly by the record form, whatever happens to the session text.
void ITalvoDataSecurity::IsAppRegistered(std::string& ASession, std::int32_t process, bool& aResult, Variant& Value)
{
    ThroughRecord(ASession, Value,
                  [&](recSessionProperties& session) { IsAppRegistered(session, process, aResult, Value); });
}

} // namespace kv::objects
