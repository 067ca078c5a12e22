// The facts of a signed-on session (user, company, terminal, audit flags, limits, connections,
// domain, logged users) and the object's liveness, installation number and mode.

#include "server/objects/TTalvoSession.h"

#include "platform/result/PlatformExceptions.h"
#include "server/objects/ITalvoData.h"
#include "server/objects/TTalvoSessionCalls.h"

namespace kv::objects {

// The local branch runs only after DescriptorMethod has decoded the descriptor and LoadSession has
// validated it through the data object, so Session.UserName belongs to that caller. A descriptor
// owned by another server goes unchanged to that server's session object instead. No clearOuts is
// set, so when loading or forwarding fails, aUserName keeps whatever the caller passed in.
void TTalvoSession::GetUserName(const std::string& ClientDescriptor, std::string& aUserName, Variant& Value)
{
    DescriptorMethod(Frame("GetUserName"), ClientDescriptor, Value, [&] { aUserName = Session.UserName; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSession>(remote).GetUserName(descriptor, aUserName, Value);
                     });
}

// Same path as GetUserName: the loaded session's company name locally, or the owning server's
// answer; the caller's value survives a failure.
void TTalvoSession::GetCompanyName(const std::string& ClientDescriptor, std::string& aCompanyName, Variant& Value)
{
    DescriptorMethod(Frame("GetCompanyName"), ClientDescriptor, Value, [&] { aCompanyName = Session.CompanyName; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSession>(remote).GetCompanyName(descriptor, aCompanyName, Value);
                     });
}

// Same path as GetUserName, giving the terminal name the session was loaded with.
void TTalvoSession::GetTerminalName(const std::string& ClientDescriptor, std::string& aTerminalName, Variant& Value)
{
    DescriptorMethod(Frame("GetTerminalName"), ClientDescriptor, Value, [&] { aTerminalName = Session.TerminalName; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSession>(remote).GetTerminalName(descriptor, aTerminalName, Value);
                     });
}

void TTalvoSession::AuditTechnicalEvent(const std::string& ClientDescriptor, bool& aAuditTechnicalEvent, Variant& Value)
{
    MethodFrame frame = Frame("AuditTechnicalEvent");
    // clearOuts runs after decoding but before the session is loaded or the call forwarded, so a
    // failure while loading the session leaves the flag false rather than the caller's value.
    frame.clearOuts = [&] { aAuditTechnicalEvent = false; };
    // The flag is copied from the session that LoadSession has just validated.
    DescriptorMethod(frame, ClientDescriptor, Value, [&] { aAuditTechnicalEvent = Session.AuditTechnical; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSession>(remote).AuditTechnicalEvent(descriptor, aAuditTechnicalEvent, Value);
                     });
}

void TTalvoSession::AuditLogicalEvent(const std::string& ClientDescriptor, bool& aAuditLogicalEvent, Variant& Value)
{
    MethodFrame frame = Frame("AuditLogicalEvent");
    // Same clearing rule as AuditTechnicalEvent, so a failed load answers false.
    frame.clearOuts = [&] { aAuditLogicalEvent = false; };
    DescriptorMethod(frame, ClientDescriptor, Value, [&] { aAuditLogicalEvent = Session.AuditLogical; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSession>(remote).AuditLogicalEvent(descriptor, aAuditLogicalEvent, Value);
                     });
}

void TTalvoSession::AuditSecurityEvent(const std::string& ClientDescriptor, bool& aAuditSecurityEvent, Variant& Value)
{
    MethodFrame frame = Frame("AuditSecurityEvent");
    // Same clearing rule as AuditTechnicalEvent, so a failed load answers false.
    frame.clearOuts = [&] { aAuditSecurityEvent = false; };
    DescriptorMethod(frame, ClientDescriptor, Value, [&] { aAuditSecurityEvent = Session.AuditSecurity; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSession>(remote).AuditSecurityEvent(descriptor, aAuditSecurityEvent, Value);
                     });
}

void TTalvoSession::GetCompanyOLAPServer(const std::string& ClientDescriptor, std::string& OLAPServer, Variant& Value)
{
    MethodFrame frame = Frame("GetCompanyOLAPServer");
    // With logged false, RunFrame writes neither the start nor the end line. FailFrame's failure
    // line depends only on logsFailure, so an error can still be logged.
    frame.logged = false;
    DescriptorMethod(frame, ClientDescriptor, Value, [&] { OLAPServer = Session.OLAPServer; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSession>(remote).GetCompanyOLAPServer(descriptor, OLAPServer, Value);
                     });
}

void TTalvoSession::GetCompanyOLAPDatabase(const std::string& ClientDescriptor, std::string& OLAPDatabase,
                                           Variant& Value)
{
    MethodFrame frame = Frame("GetCompanyOLAPDatabase");
    // Unlogged like GetCompanyOLAPServer.
    frame.logged = false;
    DescriptorMethod(frame, ClientDescriptor, Value, [&] { OLAPDatabase = Session.OLAPDatabase; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSession>(remote).GetCompanyOLAPDatabase(descriptor, OLAPDatabase, Value);
                     });
}

void TTalvoSession::GetCompanyNameByCompanyID(const std::string& ClientDescriptor, std::int32_t CompanyId,
                                              std::string& CompanyName, Variant& Value)
{
    DescriptorMethod(
        Frame("GetCompanyNameByCompanyID"), ClientDescriptor, Value,
        [&] {
            // Cleared first so that a name the caller sent never passes for the company's when the
            // data object finds none.
            CompanyName.clear();
            // The data object works on a copy of the session. The copy is taken back only after
            // CheckVResult accepts the result, so an error result leaves Session as it was.
            recSessionProperties session = SessionForData();
            std::string connection;
            std::string shaped;
            Variant result;
            // WithDataSecurity makes the data object on first use; GetInformationForCompany also
            // fills both connection strings, which this method discards.
            WithDataSecurity([&](ITalvoDataSecurity& data) {
                data.GetInformationForCompany(session, CompanyId, CompanyName, connection, shaped, result);
            });
            CheckVResult(result);
            SessionFromData(std::move(session));
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSession>(remote).GetCompanyNameByCompanyID(descriptor, CompanyId, CompanyName, Value);
        });
}

void TTalvoSession::Alive(Variant& Value)
{
    // Plain kind skips PrepareDescriptorKey and loads no session, so the object answers true even
    // before any descriptor has been seen. Value is cleared by RunFrame and then set.
    MethodFrame frame = Frame("Alive", FrameKind::Plain);
    frame.logged = false;
    RunFrame(frame, Value, [&] { Value = Variant(true); });
}

void TTalvoSession::GetHLNumber(Variant& HlNumber, Variant& Value)
{
    // Module kind also skips PrepareDescriptorKey, and FailFrame reports its failure with empty
    // user, company and terminal names. No descriptor is loaded, so the number is whatever the
    // object already holds.
    RunFrame(Frame("GetHLNumber", FrameKind::Module), Value, [&] {
        Value.clear();
        HlNumber = Variant(Get_HlNumber());
    });
}

void TTalvoSession::GetSystemMode(std::int32_t& aSystemMode, Variant& Value)
{
    // Two different numbers go out: aSystemMode gets 1 and Value gets 2. exitText makes the
    // end-of-call log line read "TTalvoSession.GetSystemMode SystemMode : 1".
    constexpr std::int32_t SystemMode = 1;
    MethodFrame frame = Frame("GetSystemMode", FrameKind::Plain);
    frame.exitText = "TTalvoSession.GetSystemMode SystemMode : " + std::to_string(SystemMode);
    RunFrame(frame, Value, [&] {
        aSystemMode = SystemMode;
        Value = Variant(std::int32_t{2});
    });
}

void TTalvoSession::IsTalvo(const std::string& ClientDescriptor, bool& aOK, Variant& Value)
{
    MethodFrame frame = Frame("IsTalvo");
    frame.clearOuts = [&] { aOK = false; };
    // resetOnFailure is also called by FailFrame, so aOK is false after any failure, even one
    // raised after the other server had set it.
    frame.resetOnFailure = frame.clearOuts;
    // LongFormDescriptor was just set by LoadSession: true only when the descriptor could be
    // rebuilt in its long form.
    DescriptorMethod(frame, ClientDescriptor, Value, [&] { aOK = LongFormDescriptor; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         // The remote side is reached through its ITalvoSecurity interface, not
                         // ITalvoSession.
                         As<ITalvoSecurity>(remote).IsTalvo(descriptor, aOK, Value);
                     });
}

void TTalvoSession::DBConnection(const std::string& ClientDescriptor, bool aShaped, std::string& aStringConnection,
                                 Variant& Value)
{
    // aShaped picks the shaped connection string, otherwise the plain one; no clearOuts, so a
    // failure leaves the caller's string.
    DescriptorMethod(Frame("DBConnection"), ClientDescriptor, Value,
                     [&] { aStringConnection = aShaped ? Session.StrConnectionShape : Session.StrConnection; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSecurity>(remote).DBConnection(descriptor, aShaped, aStringConnection, Value);
                     });
}

// Every dataset of a live session may be filtered by columns: the dataset is not looked at.
void TTalvoSession::UseVerticalFilter(const std::string& ClientDescriptor, const std::string& aDataset, bool& aOK,
                                      Variant& Value)
{
    MethodFrame frame = Frame("UseVerticalFilter");
    frame.clearOuts = [&] { aOK = false; };
    frame.resetOnFailure = frame.clearOuts;
    // aDataset is only passed on to another server; locally the answer is true once the session
    // has loaded.
    DescriptorMethod(frame, ClientDescriptor, Value, [&] { aOK = true; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSecurity>(remote).UseVerticalFilter(descriptor, aDataset, aOK, Value);
                     });
}

void TTalvoSession::GetMaxFinder(const std::string& ClientDescriptor, bool& aMaxFinder, Variant& Value)
{
    // Copied from the loaded session; the caller's value survives a failure.
    DescriptorMethod(Frame("GetMaxFinder"), ClientDescriptor, Value, [&] { aMaxFinder = Session.MaxFinder; },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSecurity>(remote).GetMaxFinder(descriptor, aMaxFinder, Value);
                     });
}

void TTalvoSession::GetLogUsers(const std::string& ClientDescriptor, Variant& Data, Variant& Value)
{
    DescriptorMethod(
        Frame("GetLogUsers"), ClientDescriptor, Value,
        [&] {
            // Session.IdDomain is read from the loaded session, while the data object gets a copy
            // of it; Data is filled by the data object itself.
            recSessionProperties session = SessionForData();
            Variant result;
            WithDataSecurity([&](ITalvoDataSecurity& data) {
                data.GetLogUsersByDomain(session, Session.IdDomain, Data, result);
            });
            // Checked before the copy is taken back, as in GetCompanyNameByCompanyID.
            CheckVResult(result);
            SessionFromData(std::move(session));
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSecurity>(remote).GetLogUsers(descriptor, Data, Value);
        });
}

void TTalvoSession::GetDomainInformation(const std::string& ClientDescriptor, std::int32_t& IdDomain,
                                         std::string& Domain, std::string& LongDomain, bool& Enable,
                                         std::int32_t& MaxUsers, std::int32_t& MaxCompanies, Variant& Value)
{
    DescriptorMethod(
        Frame("GetDomainInformation"), ClientDescriptor, Value,
        [&] {
            // Every value comes from the loaded session except Enable, which is always true here.
            IdDomain = Session.IdDomain;
            Domain = Session.Domain;
            LongDomain = Session.DomainLong;
            Enable = true;
            MaxUsers = Session.DomainMaxUsers;
            MaxCompanies = Session.DomainMaxCompanies;
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            // Forwarded with all six outputs so the owning server fills them.
            As<ITalvoSecurity>(remote).GetDomainInformation(descriptor, IdDomain, Domain, LongDomain, Enable, MaxUsers,
                                                            MaxCompanies, Value);
        });
}

void TTalvoSession::GetDbConnectionsByCompanyId(const std::string& ClientDescriptor, std::int32_t CompanyId,
                                                std::string& StringConnection, std::string& StringConnectionShape,
                                                Variant& Value)
{
    DescriptorMethod(
        Frame("GetDbConnectionsByCompanyId"), ClientDescriptor, Value,
        [&] {
            // Both strings are cleared so a company the data object does not find comes back with
            // empty connections, not the caller's.
            StringConnection.clear();
            StringConnectionShape.clear();
            recSessionProperties session = SessionForData();
            // GetInformationForCompany needs somewhere to put the name, which is then dropped.
            std::string companyName;   // not asked for
            Variant result;
            WithDataSecurity([&](ITalvoDataSecurity& data) {
                data.GetInformationForCompany(session, CompanyId, companyName, StringConnection, StringConnectionShape,
                                              result);
            });
            // An error result throws here, so the session copy is not taken back and FailFrame
            // builds Value.
            CheckVResult(result);
            SessionFromData(std::move(session));
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSecurity>(remote).GetDbConnectionsByCompanyId(descriptor, CompanyId, StringConnection,
                                                                   StringConnectionShape, Value);
        });
}

} // namespace kv::objects
