// Signing a user on and off: the validation of a user (by password, or by the account the transport
// proved for the caller), the company database check, the session's registration with the data
// object, the end of a session by its own program or by another, and the change of a password.

#include "server/objects/TTalvoSession.h"

#include "platform/except/ETalvo.h"
#include "platform/result/PlatformExceptions.h"
#include "platform/result/TVarResult.h"
#include "runtime/text/Text.h"
#include "server/dbstatus/SoundVerdicts.h"
#include "server/dbstatus/TKvVelmorDBStatus.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/ITalvoData.h"
#include "server/objects/SessionPropertiesText.h"
#include "server/objects/SignOnBackOff.h"
#include "server/objects/SignOnRecord.h"
#include "server/objects/TTalvoSessionCalls.h"
#include "server/objects/TTalvoSessionDispatch.h"
#include "server/system/Descriptor.h"


namespace kv::objects {

namespace {

constexpr const char* CheckMethod = "CheckAvailableDB";
constexpr const char* KillMethod = "KillSession";
constexpr std::int32_t OwnSession = 1416;
constexpr std::int32_t SignOnNotPermitted = 1418;
constexpr std::int32_t NoSuchUser = 1005;
constexpr std::int32_t WrongOldPassword = 1006;
// The list of signed-on users shows a session without its installation part.
constexpr std::size_t ListedDescriptorLength = PlainDescriptorLength - InstallationPartWidth;

// A caller's text written into a log line cannot start a line of its own.
std::string OneLine(std::string_view text) { return text::singleLine(text); }

// A client descriptor as a log may show it: where it names a session, the installation and server in
// clear and each session descriptor masked; any other text masked whole.
std::string MaskedClientDescriptor(const std::string& descriptor)
{
    std::size_t sessionPart = std::string::npos;
    if (descriptor.size() == PlainDescriptorLength) sessionPart = InstallationPartWidth + ServerPartWidth;
    if (descriptor.size() == ListedDescriptorLength) sessionPart = ServerPartWidth;
    if (sessionPart == std::string::npos) return OneLine(system::MaskDescriptor(descriptor));
    return OneLine(descriptor.substr(0, sessionPart) +
                   system::MaskDescriptor(descriptor.substr(sessionPart, SessionPartWidth)) +
                   system::MaskDescriptor(descriptor.substr(sessionPart + SessionPartWidth)));
}

// The session a KillSession names, in the 70-character form or in the 60-character form the list of
// signed-on users gives.
DescriptorParts SessionToEnd(const std::string& descriptor)
{
    if (descriptor.size() == ListedDescriptorLength)
        return SplitClientDescriptor(std::string(InstallationPartWidth, ' ') + descriptor);
    return SplitClientDescriptor(descriptor);
}

// The account name of the object's original creator as the transport proved it, without its
// domain; empty when there is no proven identity.
std::string CallerAccountName()
{
    const ObjectContext* context = ObjectContext::Current();
    if (!context) return {};
    const std::string& identity = context->CallerIdentity(OriginalCreator);
    const std::size_t slash = identity.rfind('\\');
    return slash == std::string::npos ? identity : identity.substr(slash + 1);
}

bool IsUnknownUser(const Variant& vresult)
{
    return IsFailedVResult(vresult) && TVarResult::VResultToVarResult(vresult)->ErrorCode == NoSuchUser;
}

// A password check under the back-off of the source of the call.
guard::GuessPolicy::Attempt BeginPasswordCheck(const std::string& source)
{
    return SignOnGuesses().Begin(source, KeptObjectSettings().signOnBackOff);
}

// A failure that opens a back-off window is logged once, with the name and never the password.
void CountFailure(guard::GuessPolicy::Attempt& attempt, const std::string& userName, const std::string& source,
                  TLogFile& log)
{
    if (const auto window = attempt.Failed()) LogGuessWindow(log, userName, source, *window);
}

// The old password is a password check like a sign-on's, under the back-off of the call's source:
// held back, the change is answered as a wrong old password without checking it.
void ChangeCheckedPassword(dictionary::TTalvo_DictionaryMtsR& dictionary, std::int32_t userId,
                           const std::string& userName, TLogFile& log, const std::string& oldPassword,
                           const std::string& newPassword)
{
    const std::string source = SignOnSource();
    guard::GuessPolicy::Attempt attempt = BeginPasswordCheck(source);
    if (!attempt.Allowed()) throw ETalvo(dictionary.Component(), "ChangePassword", WrongOldPassword, "");
    Variant result;
    dictionary.ChangePassword(userId, oldPassword, newPassword, result);
    if (!IsFailedVResult(result))
        attempt.Succeeded();
    else if (TVarResult::VResultToVarResult(result)->ErrorCode == WrongOldPassword)
        CountFailure(attempt, userName, source, log);
    CheckVResult(result);
}

} // namespace

// ---- Sign-on --------------------------------------------------------------------------------------

void TTalvoSession::IsValidUser(const std::string& HlNumber, const std::string& aUserName, const std::string& aTerminal,
                                const std::string& aPassword, enTypeUser TypeUser, Variant& aOK, Variant& aCompanies,
                                Variant& UserID, Variant& UserFullName, Variant& TypeQry, Variant& Value)
{
    MethodFrame frame = Frame("IsValidUser", FrameKind::Installation);
    frame.entryText = "TTalvoSession.IsValidUser User : " + OneLine(aUserName);
    frame.exitText = frame.entryText;
    frame.resetOnFailure = [&] {
        aOK = Variant(false);
        NameSignOnInError(HlNumber, aUserName, "", aTerminal);
    };
    RunFrame(frame, Value, [&] {
        Set_HlNumber(HlNumber);
        StoreUserName(aUserName);
        Set_TerminalName(aTerminal);
        Session.Password = aPassword;
        Set_UserType(TypeUser);
        aOK = Variant(false);
        aCompanies.clear();
        UserID.clear();
        UserFullName.clear();
        TypeQry.clear();
        Value.clear();
        const bool valid = SignOnChecked(HlNumber, [&] {
            UserID = Variant(Session.IdUsuario);
            UserFullName = Variant(Session.FullUserName);
            TypeQry = Variant(static_cast<std::int32_t>(Session.UserQryType));
            // A user of the other kind than the caller says is no valid user, whatever the password.
            return TypeUser == Session.UserType;
        });
        aOK = Variant(valid);
        if (valid && OpenDictionaryModule(HlNumber)) {
            Variant result;
            DictionaryModule->GetUserCompanies(aUserName, aCompanies, result);
            CheckVResult(result);
        }
    });
}

void TTalvoSession::Login(const std::string& aHLNumber, const std::string& aUserName, const std::string& aPassword,
                          const std::string& aTerminal, const std::string& aCompany, Variant& aOK,
                          Variant& aClientDescriptor, Variant& aTotalAccess, Variant& aTalvoAccess,
                          Variant& aCustomAccess, Variant& Value)
{
    MethodFrame frame = Frame("Login", FrameKind::Installation);
    frame.entryText = "TTalvoSession.Login aHLNumber : " + OneLine(aHLNumber);
    frame.resetOnFailure = [&] {
        aOK = Variant(false);
        NameSignOnInError(aHLNumber, aUserName, aCompany, aTerminal);
    };
    RunFrame(frame, Value, [&] {
        aOK = Variant(false);
        aClientDescriptor.clear();
        aTotalAccess.clear();
        aTalvoAccess.clear();
        aCustomAccess.clear();
        Value.clear();
        StoreUserName(aUserName);
        Set_TerminalName(aTerminal);
        Set_CompanyName(aCompany);
        Set_HlNumber(aHLNumber);
        Session.Password = aPassword;
        const bool valid = SignOnChecked(aHLNumber, [&] {
            if (!text::trim(aCompany).empty()) CheckAvailableDB();
            return true;
        });
        aOK = Variant(valid);
        if (valid) AssignRoles();
        ObjectLog().WriteLog(ltAudit, "TTalvoSession.Login Cargo ISessionProperties");
        // A wrong password or account ends here: no roles, no registration, nothing to hand back.
        if (!valid) return;

        RegisterSession();
        const std::string descriptor =
            MakeClientDescriptor(aHLNumber, ThisComputer(), Session.UserDescriptor, Session.CompanyDescriptor);
        ObjectLog().WriteLog(ltAudit,
                             "TTalvoSession.Login - Creacion ClientDescriptor: " + MaskedClientDescriptor(descriptor));
        aClientDescriptor = Variant(descriptor);
        aTotalAccess = Variant(Session.TotalAccess);
        aTalvoAccess = TalvoAccess;
        aCustomAccess = CustomAccess;
        SignOnRecord::Issue(descriptor);   // the host's proof of the sign-on, beyond the caller's reach
    });
}

void TTalvoSession::LogOut(const std::string& aClientDescriptor, Variant& Value)
{
    DescriptorMethod(Frame("LogOut"), aClientDescriptor, Value, [&] { RemoveSessionByDescriptor(Descriptor); },
                     [&](ServerObject& remote, const std::string& descriptor) {
                         As<ITalvoSession>(remote).LogOut(descriptor, Value);
                     });
}

// `sessionToEnd` is the interface's `Session` (the member of that name holds the caller's session).
void TTalvoSession::KillSession(const std::string& ClientDescriptor, const std::string& sessionToEnd, Variant& Value)
{
    RunFrame(Frame(KillMethod), Value, [&] {
        ObjectLog().WriteLog(ltAudit, "TTalvoSession.KillSession - Session: " + MaskedClientDescriptor(sessionToEnd));
        ObjectLog().WriteLog(ltAudit,
                             "TTalvoSession.KillSession - CliDes: " + MaskedClientDescriptor(ClientDescriptor));
        const std::string descriptor = DecodeClientDescriptor(ClientDescriptor);
        ObjectLog().WriteLog(ltAudit, "TTalvoSession.KillSession - SvrDes: " + MaskedClientDescriptor(descriptor));
        if (ClientDescriptor == sessionToEnd) RefuseToEndOwnSession();
        Value.clear();
        if (IsLocalDescriptor(descriptor)) {
            LoadSession(descriptor);
            EndSession(sessionToEnd);
        } else {
            Forward(descriptor, Value, [&](ServerObject& remote, const std::string& decoded) {
                As<ITalvoSession>(remote).KillSession(decoded, sessionToEnd, Value);
            });
        }
    });
}

void TTalvoSession::ChangePassword(const std::string& ClientDescriptor, const std::string& aOldPassword,
                                   const std::string& aNewPassword, Variant& Value)
{
    DescriptorMethod(
        Frame("ChangePassword"), ClientDescriptor, Value,
        [&] {
            if (!OpenDictionaryModule(Session.HlNumber)) return;
            ChangeCheckedPassword(*DictionaryModule, Session.IdUsuario, QualifiedUserName(), ObjectLog(), aOldPassword,
                                  aNewPassword);
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSession>(remote).ChangePassword(descriptor, aOldPassword, aNewPassword, Value);
        });
}

// ---- Sign-on helpers --------------------------------------------------------------------------------

// The domain part keeps its backslash until put Domain drops it; the user part is trimmed by put
// UserName. Only the first backslash splits: "a\b\c" is user "b\c" of domain "a".
void TTalvoSession::StoreUserName(const std::string& userName)
{
    const std::size_t slash = userName.find('\\');
    Set_Domain(slash == std::string::npos ? std::string() : userName.substr(0, slash + 1));
    Set_UserName(slash == std::string::npos ? userName : userName.substr(slash + 1));
}

std::string TTalvoSession::QualifiedUserName() const
{
    return Session.Domain.empty() ? Session.UserName : Session.Domain + "\\" + Session.UserName;
}

// The error result of a sign-on names what the caller sent, not what the object made of it.
void TTalvoSession::NameSignOnInError(const std::string& hlNumber, const std::string& userName,
                                      const std::string& companyName, const std::string& terminalName)
{
    Session.HlNumber = hlNumber;
    Session.UserName = userName;
    Session.CompanyName = companyName;
    Session.TerminalName = terminalName;
}

void TTalvoSession::InitLogin()
{
    recSessionProperties session = SessionForData();
    Variant result;
    WithDataSecurity([&](ITalvoDataSecurity& data) { data.InitLogin(session, result); });
    CheckVResult(result);
    SessionFromData(std::move(session));
}

// InitLogin and the validation of a sign-on under the back-off of its source. The user is
// found first in the dictionary cache, nothing else read: a network user, whom the transport
// proves, has no password to guess and is never held back. Any other sign-on held back is answered
// as a wrong password with nothing read or deciphered, for a user and an unknown name alike. An
// unknown name (InitLogin's 1005) and a wrong password count as failures. `mayValidate` runs
// between the two; when it answers false the sign-on fails uncounted.
bool TTalvoSession::SignOnChecked(const std::string& installation, const std::function<bool()>& mayValidate)
{
    SignOnUser user;
    const recSessionProperties named = SessionForData();
    WithDataSecurity([&](ITalvoDataSecurity& data) { user = data.FindSignOnUser(named); });
    if (user.networkUser) {
        InitLogin();
        return mayValidate() && ValidateUser(installation);
    }
    const std::string source = SignOnSource();
    guard::GuessPolicy::Attempt attempt = BeginPasswordCheck(source);
    if (!attempt.Allowed()) return false;
    try {
        InitLogin();
    } catch (const EInfoVResult& e) {
        if (IsUnknownUser(e.VResult())) CountFailure(attempt, QualifiedUserName(), source, ObjectLog());
        throw;
    }
    if (!mayValidate()) return false;
    const bool valid = ValidateUser(installation);
    if (valid)
        attempt.Succeeded();
    else if (Session.UserType == ufTalvo)
        CountFailure(attempt, QualifiedUserName(), source, ObjectLog());
    return valid;
}

// A network user is the caller's own account, whatever its domain and password; the others give
// the password the dictionary keeps for them.
bool TTalvoSession::ValidateUser(const std::string& installation)
{
    if (Session.UserType != ufTalvo) {
        const std::string account = CallerAccountName();
        return !account.empty() && text::asciiUpper(Session.UserName) == text::asciiUpper(account);
    }
    if (!OpenDictionaryModule(installation)) return false;
    bool valid = false;
    Variant result;
    DictionaryModule->ValidateUserPassWord(QualifiedUserName(), Session.Password, valid, result);
    CheckVResult(result);
    return valid;
}

void TTalvoSession::RegisterSession()
{
    std::string text = SessionToText();
    Variant result;
    WithDataObject([&](ITalvoData& data) { data.AddSession(text, CustomAccess, TalvoAccess, result); });
    CheckVResult(result);
    SessionFromText(text);
}

// The company database must be reachable and found sound by the maintenance tool. What the
// installer found is no reason to refuse the sign-on. The connection string may hold a password: it
// goes nowhere but to the check. A sound verdict is kept for a few seconds (a setting), since every
// sign-on to the company asks the same.
void TTalvoSession::CheckAvailableDB()
{
    recSessionProperties session = SessionForData();
    std::string companyName;
    std::string connection;
    std::string shaped;
    Variant result;
    WithDataSecurity([&](ITalvoDataSecurity& data) {
        data.GetInformationForCompany(session, Session.IdCompany, companyName, connection, shaped, result);
    });
    CheckVResult(result);
    SessionFromData(std::move(session));

    const auto refuse = [&](std::int32_t code) { return ETalvo(ComponentName, CheckMethod, code, ""); };
    try {
        dbstatus::SoundVerdicts::Process().CheckDatabase(connection, KeptObjectSettings().companyStatusKept);
    } catch (const EKvVelmorLoginFailed&) {
        throw refuse(1282);
    } catch (const EKvVelmorDBNotChecked&) {
        throw refuse(1977);
    } catch (const EKvVelmorDBCheckFailed&) {
        throw refuse(1978);
    } catch (const EKvVelmorDBDataCheckError&) {
        throw refuse(1979);
    } catch (const EKvVelmorDBNoFunctionChecker&) {
        throw refuse(1980);
    } catch (const EKvVelmorDBFailOnInstall&) {
        // the sign-on goes on
    }
}

// Always in the caller's installation, whatever installation the descriptor names.
void TTalvoSession::RemoveSessionByDescriptor(const std::string& descriptor)
{
    const DescriptorParts parts = SessionToEnd(descriptor);
    Variant result;
    WithDataObject([&](ITalvoData& data) {
        data.RemoveSession(Session.HlNumber, parts.userDescriptor, parts.companyDescriptor, result);
    });
    CheckVResult(result);
}

void TTalvoSession::RefuseToEndOwnSession()
{
    ObjectLog().WriteLog(ltError, "TTalvoSession.KillSession - ClientDescriptor = Session - No puede borrar");
    throw ETalvo(ComponentName, KillMethod, OwnSession, " ");
}

// Runs with the caller's session loaded. A session is the same one when its user and company
// descriptors are, whichever form either text came in.
void TTalvoSession::EndSession(const std::string& sessionToEnd)
{
    const DescriptorParts target = SessionToEnd(sessionToEnd);
    if (target.userDescriptor == Session.UserDescriptor && target.companyDescriptor == Session.CompanyDescriptor)
        RefuseToEndOwnSession();
    if (!MayEndSession(target.userDescriptor, target.companyDescriptor)) {
        ObjectLog().WriteLog(ltAudit, "TTalvoSession.KillSession - Sin permiso para cerrar la sesión: " +
                                          MaskedClientDescriptor(sessionToEnd) +
                                          " - Usuario: " + OneLine(Session.UserName));
        throw ETalvo(ComponentName, KillMethod, SignOnNotPermitted, " ");
    }
    RemoveSessionByDescriptor(sessionToEnd);
}

// The rule that shows client descriptors in the list of signed-on users: a session with total
// access, or a general administrator's (no domain: validating the session leaves the domain as the
// fresh activation had it), may end any session of its installation. Anyone else may end only
// sessions of its own user; a session that cannot be found in the installation is not theirs.
bool TTalvoSession::MayEndSession(const std::string& userDescriptor, const std::string& companyDescriptor)
{
    if (Session.TotalAccess || Session.IdDomain == 0) return true;
    recSessionProperties target;
    target.HlNumber = Session.HlNumber;
    target.UserDescriptor = userDescriptor;
    target.CompanyDescriptor = companyDescriptor;
    MakeTextsSingleLine(target);
    Variant custom;
    Variant platform;
    Variant result;
    WithDataSecurity([&](ITalvoDataSecurity& data) { data.ValidateClientDescriptor(target, custom, platform, result); });
    return !IsFailedVResult(result) && target.IdUsuario == Session.IdUsuario;
}

// ---- Late binding -----------------------------------------------------------------------------------

namespace sessiondispatch {

void addSignOnMembers(Table& table)
{
    table.method(ds::IsValidUser, "IsValidUser", 11, [](S& s, Args a) {
        Variant ok = initial<Variant>(a, 5);
        Variant companies = initial<Variant>(a, 6);
        Variant userId = initial<Variant>(a, 7);
        Variant fullName = initial<Variant>(a, 8);
        Variant queryType = initial<Variant>(a, 9);
        Variant value;
        s.IsValidUser(a.get<std::string>(0), a.get<std::string>(1), a.get<std::string>(2), a.get<std::string>(3),
                      static_cast<enTypeUser>(a.get<std::int32_t>(4)), ok, companies, userId, fullName, queryType,
                      value);
        out(a, 5, ok);
        out(a, 6, companies);
        out(a, 7, userId);
        out(a, 8, fullName);
        out(a, 9, queryType);
        out(a, 10, value);
    });
    table.method(ds::Login, "Login", 11, [](S& s, Args a) {
        Variant ok = initial<Variant>(a, 5);
        Variant descriptor = initial<Variant>(a, 6);
        Variant totalAccess = initial<Variant>(a, 7);
        Variant talvoAccess = initial<Variant>(a, 8);
        Variant customAccess = initial<Variant>(a, 9);
        Variant value;
        s.Login(a.get<std::string>(0), a.get<std::string>(1), a.get<std::string>(2), a.get<std::string>(3),
                a.get<std::string>(4), ok, descriptor, totalAccess, talvoAccess, customAccess, value);
        out(a, 5, ok);
        out(a, 6, descriptor);
        out(a, 7, totalAccess);
        out(a, 8, talvoAccess);
        out(a, 9, customAccess);
        out(a, 10, value);
    });
    table.method(ds::LogOut, "LogOut", 2, [](S& s, Args a) {
        Variant value;
        s.LogOut(a.get<std::string>(0), value);
        out(a, 1, value);
    });
    table.method(ds::KillSession, "KillSession", 3, [](S& s, Args a) {
        Variant value;
        s.KillSession(a.get<std::string>(0), a.get<std::string>(1), value);
        out(a, 2, value);
    });
    table.method(ds::ChangePassword, "ChangePassword", 4, [](S& s, Args a) {
        Variant value;
        s.ChangePassword(a.get<std::string>(0), a.get<std::string>(1), a.get<std::string>(2), value);
        out(a, 3, value);
    });
}

} // namespace sessiondispatch

} // namespace kv::objects
