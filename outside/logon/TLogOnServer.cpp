// The sign-on and the facts of the session. The dispatch table is in TLogOnServerDispatch.cpp, the
// objects handed out in LogOnObjects.cpp.

#include "outside/logon/TLogOnServer.h"

#include "outside/logon/LogOnObjects.h"
#include "outside/logon/LogOnStatus.h"
#include "outside/logon/LogText.h"
#include "outside/logon/PasswordPrompt.h"
#include "outside/logon/SessionLink.h"
#include "platform/app/TKvApplication.h"
#include "platform/crypto/EncryptText.h"
#include "platform/log/TLogFile.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/data/Recordset.h"
#include "runtime/os/Os.h"
#include "runtime/text/Text.h"
#include "server/objects/ClientDescriptor.h"

#include <stdexcept>

namespace kv::logond {

namespace {

// Cuts after the last slash or backslash: C:\kv\app.exe and /opt/kv/app.exe both give app.exe; a
// bare name is returned as it is.
std::string FileNameOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The first row of `rows` whose `field`, trimmed and ignoring case, is `wanted`; nullptr when none.
RecordsetRef RowWith(const Variant& rows, std::string_view field, const std::string& wanted)
{
    // Returns the recordset itself, left on the matching row, so the caller reads that row's
    // fields through it; a null or empty recordset, or no match, gives nullptr.
    RecordsetRef records = VarToRecordsetRef(rows);
    if (!records || records->RecordCount() == 0) return nullptr;
    // Both sides are trimmed and upper-cased, so " acme " matches "ACME".
    const std::string key = text::upper(text::trim(wanted));
    for (records->MoveFirst(); !records->Eof(); records->MoveNext())
        if (text::upper(text::trim(VarToStr(records->Value(field)))) == key) return records;
    return nullptr;
}

} // namespace

TLogOnServer::TLogOnServer(std::shared_ptr<LogOnContext> context) : context_(std::move(context)) {}

TLogOnServer::~TLogOnServer()
{
    EndSession();
}

// ---- Sign-on ------------------------------------------------------------------------------------

bool TLogOnServer::LogOn(const std::string& installation, bool accountFlag, const std::string& user,
                         const std::string& password, const std::string& company, const std::string& programTitle,
                         std::string& message)
{
    message.clear();
    lastFailure_.clear();
    EndSession();   // a new sign-on replaces the last one of this object
    const std::string given = text::trim(installation);
    // A blank installation falls back to the configured one.
    const std::string chosen = given.empty() ? context_->settings.installation : given;
    // Only the exact no-password text joins; any other value, even an empty one, is signed on as a
    // password.
    const bool joining = password == NoPasswordText;
    // The password is never written to the log; the user, company and title are each flattened to
    // one line.
    LogFile().WriteLog(ltUserLogin, "kvlogond LogOn " + OneLine(text::trim(user)) + " en " + OneLine(company) + " (" +
                                        OneLine(programTitle) + (joining ? ", sin clave)" : ")"));
    const bool signedOn = joining ? JoinLiveSession(chosen, accountFlag, user, company, message)
                                  : SignOn(chosen, accountFlag, user, password, company, message);
    if (signedOn) {
        // Failures set status_ through Fail; only success is recorded here.
        status_ = status::SignedOn;
        LogFile().WriteLog(ltUserLogin, "kvlogond LogOn correcto: " + MaskedDescriptor(session_->descriptor));
    }
    return signedOn;
}

bool TLogOnServer::Connect(std::string& message)
{
    try {
        // The new link is built before the assignment destroys the old one, if any.
        link_ = std::make_unique<SessionLink>(context_->settings.sessionSocket.string());
        return true;
    } catch (const SessionUnreachable& e) {
        return Fail(status::ServerNotAvailable, e.what(), message);
    } catch (const std::exception& e) {
        // Any other failure, SessionServerInvalid included, counts as an invalid server.
        return Fail(status::InvalidServer, e.what(), message);
    }
}

bool TLogOnServer::SignOn(const std::string& installation, bool accountFlag, const std::string& user,
                          const std::string& password, const std::string& company, std::string& message)
{
    std::string enciphered;
    try {
        // Enciphered before connecting, so a missing key fails without touching the server.
        enciphered = Encipher(password);
    } catch (const std::exception& e) {
        return Fail(status::ServerNotAvailable, e.what(), message);
    }
    // Connect has already set the status and message through Fail.
    if (!Connect(message)) return false;
    std::string descriptor;
    try {
        descriptor = link_->Login(installation, AccountOf(user), enciphered, context_->settings.terminal, company);
    } catch (const SessionBroken& e) {
        return Fail(status::ConnectionBroken, e.what(), message);
    } catch (const SessionServerInvalid& e) {
        return Fail(status::InvalidServer, e.what(), message);
    } catch (const std::exception& e) {
        return Fail(status::NoAccess, e.what(), message);
    }
    // An empty descriptor is the server's refusal of the user or password, reported without
    // detail.
    if (descriptor.empty()) return Fail(status::WrongPassword, {}, message);
    auto session = std::make_shared<SignedSession>();
    session->installation = installation;
    session->user = text::trim(user);
    session->account = AccountOf(user);
    session->companyName = text::trim(company);
    // A second round trip; its failure only leaves companyId at 0.
    session->companyId = CompanyIdOf(descriptor, company);
    session->descriptor = descriptor;
    // Kept so that ChangeCompany can sign on again without asking for the password.
    session->encipheredPassword = std::move(enciphered);
    session->accountFlag = accountFlag;
    session_ = std::move(session);
    owner_ = true;
    // Listed so that the account's other programs can join it with the no-password text.
    context_->sessions.Add(session_);
    return true;
}

// A network user (account flag set) is never asked for a password: it has none at the platform.
bool TLogOnServer::JoinLiveSession(const std::string& installation, bool accountFlag, const std::string& user,
                                   const std::string& company, std::string& message)
{
    // A program started without naming its user and company (the launcher's new window) joins the
    // installation's one live session of this account.
    std::shared_ptr<const SignedSession> live = text::trim(user).empty()
                                                    ? context_->sessions.OnlyOne(installation)
                                                    : context_->sessions.Find(installation, AccountOf(user), company);
    // The dialog is tried only for a platform account and only when a display is available; a
    // network account or a daemon without a display is refused.
    if (!live && !accountFlag && DisplayAvailable())
        return SignOnWithTypedPassword(installation, user, company, message);
    if (!live) return Fail(status::NoLiveSession, {}, message);
    // A joined session still gets its own link for the queries its program makes.
    if (!Connect(message)) return false;
    session_ = std::move(live);
    // Not the owner, so RetireOwnedSession never logs this session out.
    owner_ = false;
    return true;
}

// The user as the session server knows it: DOMAIN\user, with the configured domain when the caller
// named none.
std::string TLogOnServer::AccountOf(const std::string& user) const
{
    const std::string name = text::trim(user);
    // Example: with domain CORP, " ana " becomes CORP\ana, while OTHER\ana is kept as given.
    return name.find('\\') == std::string::npos ? context_->settings.domain + "\\" + name : name;
}

// 0 when the user's companies do not list it, or cannot be read (the session stands without it).
std::int32_t TLogOnServer::CompanyIdOf(const std::string& descriptor, const std::string& companyName)
{
    try {
        Variant result;
        const Variant companies = link_->GetUserCompanies(descriptor, result);
        const RecordsetRef row = RowWith(companies, "NombreEmpresa", companyName);
        // RowWith leaves the recordset on the matching row, so IdEmpresa is that company's id.
        return row ? row->Value("IdEmpresa").toInt32() : 0;
    } catch (const std::exception& e) {
        // Logged and swallowed: the sign-on itself has already succeeded.
        LogFile().WriteException(ltError, "kvlogond GetUserCompanies", e);
        return 0;
    }
}

bool TLogOnServer::Fail(std::int32_t code, const std::string& detail, std::string& message)
{
    status_ = code;
    // Example: a detail "nadie atiende en /s" gives the status text followed by " (nadie atiende
    // en /s)".
    message = LogOnStatusText(code) + (detail.empty() ? "" : " (" + OneLine(detail) + ")");
    lastFailure_ = message;
    // Drops the link and session without LogOut; every caller here reaches this point before it
    // stores a session of its own.
    link_.reset();
    session_.reset();
    owner_ = false;
    // Falls back to the code when the status has no text, so the log line is never blank.
    const std::string shown = message.empty() ? "estado " + std::to_string(code) : message;
    LogFile().WriteLog(ltFail, "kvlogond LogOn rechazado: " + shown);
    return false;
}

// An owned session is ended at the session server and no longer offered; a joined one is left as
// it is, for its owner to end.
void TLogOnServer::RetireOwnedSession() noexcept
{
    if (!session_ || !owner_) return;
    try {
        // Unlisted first, so the listing goes even if LogOut raises.
        context_->sessions.Remove(session_);
        // Without a link there is no LogOut; the session is only unlisted.
        if (link_) link_->LogOut(session_->descriptor);
        LogFile().WriteLog(ltUserLogOff, "kvlogond LogOff " + MaskedDescriptor(session_->descriptor));
    } catch (const std::exception& e) {
        // Both handlers swallow everything, as this runs from the destructor and from other
        // noexcept callers.
        LogFile().WriteException(ltError, "kvlogond LogOff", e);
    } catch (...) {
    }
}

void TLogOnServer::EndSession() noexcept
{
    RetireOwnedSession();
    session_.reset();
    link_.reset();
    owner_ = false;
}

bool TLogOnServer::ChangeCompany(std::int32_t companyId, std::string& message)
{
    message.clear();
    const SignedSession& current = Session();
    // A joined session, or one without a kept password, cannot sign on again under another
    // company.
    if (!owner_ || current.encipheredPassword.empty()) {
        message = "Un programa unido a la sesión de otro no cambia de empresa.";
        return false;
    }
    Variant result;
    const Variant companies = Link().GetUserCompanies(current.descriptor, result);
    // An error result raises here, unlike in CompanyIdOf, which falls back to 0.
    if (IsFailedVResult(result)) throw std::runtime_error(ErrorResultText(result));
    // The id is matched as text against IdEmpresa, trimmed and ignoring case.
    const RecordsetRef row = RowWith(companies, "IdEmpresa", std::to_string(companyId));
    if (!row) {
        message = "La empresa " + std::to_string(companyId) + " no está entre las del usuario.";
        return false;
    }
    // Copied from the current session, so the installation, account and password carry over.
    auto next = std::make_shared<SignedSession>(current);
    next->companyName = text::trim(VarToStr(row->Value("NombreEmpresa")));
    next->companyId = companyId;
    try {
        next->descriptor = Link().Login(current.installation, current.account, current.encipheredPassword,
                                        context_->settings.terminal, next->companyName);
    } catch (const SessionRefused& e) {
        message = e.what();
        return false;
    }
    if (next->descriptor.empty()) {
        message = LogOnStatusText(status::WrongPassword);
        return false;
    }
    // Signed on to the new company first: a failure above leaves the old session as it was.
    RetireOwnedSession();
    session_ = std::move(next);
    owner_ = true;
    context_->sessions.Add(session_);
    message.clear();
    return true;
}

void TLogOnServer::Reconnect()
{
    // Replaces only the link: the signed-on session and its descriptor stay; a failure to connect
    // raises before the assignment and leaves the old link in place.
    link_ = std::make_unique<SessionLink>(context_->settings.sessionSocket.string());
}

void TLogOnServer::LogOff()
{
    EndSession();
}

void TLogOnServer::WriteLogLine(const std::string& text)
{
    LogFile().WriteLog(ltMsg, OneLine(text));
}

// ---- The session's facts ----------------------------------------------------------------------------

const SignedSession& TLogOnServer::Session() const
{
    if (!session_) throw std::runtime_error("No hay una sesión abierta.");
    return *session_;
}

SessionLink& TLogOnServer::Link()
{
    // Checked first, so without a session the error says that rather than reporting a broken link.
    Session();
    if (!link_) throw std::runtime_error(LogOnStatusText(status::ConnectionBroken));
    return *link_;
}

std::string TLogOnServer::Encipher(const std::string& clear) const
{
    return EncryptText(clear, context_->settings.passwordKeyFile);
}

void TLogOnServer::PasswordChanged(const std::string& encipheredPassword)
{
    // Sessions are held as const, so the change is made on a copy that then replaces session_.
    auto changed = std::make_shared<SignedSession>(Session());
    changed->encipheredPassword = encipheredPassword;
    // For an owned session the listing is swapped as well, so programs that join later get the new
    // password; a joined session changes only in this object.
    if (owner_) context_->sessions.Remove(session_);
    session_ = std::move(changed);
    if (owner_) context_->sessions.Add(session_);
}

// The version the installation's files list holds for the file (its name without folder, ignoring
// case); empty when the list does not name it.
std::string TLogOnServer::GetProgramVersion(const std::string& programFile)
{
    Variant result;
    // GetFiles sends the installation and then the query on one object.
    const Variant files = Link().GetFiles(Session().installation, result);
    if (IsFailedVResult(result)) throw std::runtime_error(ErrorResultText(result));
    const RecordsetRef row = RowWith(files, "NombreArchivo", FileNameOf(programFile));
    return row ? text::trim(VarToStr(row->Value("VersionArchivo"))) : std::string();
}

const ProductInfo& TLogOnServer::Product()
{
    const std::string& installation = Session().installation;
    // Asked again only when the session's installation differs from the cached one.
    if (!product_ || product_->first != installation) product_.emplace(installation, Link().GetProductInfo(installation));
    return product_->second;
}

std::string TLogOnServer::GetInstallationId()
{
    // Without a session, the configured installation.
    return session_ ? session_->installation : context_->settings.installation;
}

std::string TLogOnServer::GetServerName()
{
    if (!context_->settings.appServer.empty()) return context_->settings.appServer;
    // Otherwise the server part of the session's client descriptor, trimmed.
    return text::trim(objects::SplitClientDescriptor(Session().descriptor).server);
}

std::string TLogOnServer::GetProgramFolder()
{
    const auto client = sysinfo::TKvSysInfoGateWay::SysClientNewInstance(GetInstallationId());
    std::string folder = os::expandEnvironment(client->SystemDir());
    // Example: "/opt/kv" and "/opt/kv/" both give "/opt/kv/BIN/"; an empty folder gives "BIN/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "BIN/";
}

std::string TLogOnServer::GetClientFolder()
{
    return TKvApplication::GetUserDataFolder("", "");
}

std::string TLogOnServer::GetPlatformVersion()
{
    return Link().GetSystemVersion(Session().installation);
}

std::string TLogOnServer::GetLogOnStatusText() const
{
    return LogOnStatusText(status_);
}

Variant TLogOnServer::GetUser()
{
    // The handed-out object keeps this server alive through shared_from_this, which requires that
    // a shared_ptr owns it; without a session the answer is Empty.
    return session_ ? Variant::dispatch(std::make_shared<LogOnUser>(shared_from_this())) : Variant();
}

Variant TLogOnServer::GetCompany()
{
    return session_ ? Variant::dispatch(std::make_shared<LogOnCompany>(shared_from_this())) : Variant();
}

Variant TLogOnServer::GetSession()
{
    return session_ ? Variant::dispatch(std::make_shared<LogOnSessionFacts>(shared_from_this())) : Variant();
}

Variant TLogOnServer::GetErrorInfo()
{
    // Given even without a session, as it reports the last failure.
    return Variant::dispatch(std::make_shared<LogOnErrorInfo>(shared_from_this()));
}

} // namespace kv::logond
