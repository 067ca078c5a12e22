/*
 * Holds one session's links to its dictionary user, company and terminal, the ids kept when those
 * links are cleared, and its descriptors. When the kept user id changes, or the user descriptor is
 * first made, the owning TTD_Sessions is told so its lookup indexes stay current; a session with
 * no owner is indexed nowhere. The terminal link runs both ways: the session detaches from the old
 * terminal and attaches to the new one.
 */
#include "server/system/TTD_Session.h"

#include "platform/log/TLogFile.h"
#include "server/system/Descriptor.h"
#include "server/system/TTD_System.h"

namespace kv::system {

namespace {

constexpr std::size_t kPartLength = 20;

// Pads with blanks up to 20 but never cuts: "SRV1" becomes SRV1 and 16 blanks, while a
// 25-character part stays 25 long.
std::string Padded(std::string_view part)
{
    std::string text(part);
    if (text.size() < kPartLength) text.append(kPartLength - text.size(), ' ');
    return text;
}

// An empty part also counts as blank, since find_first_not_of on empty text gives npos.
bool IsBlank(std::string_view part)
{
    return part.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

TTD_Session::TTD_Session(TTD_Sessions* owner, TTD_System* system, std::uint64_t sequence)
    : owner_(owner), system_(system), sequence_(sequence)
{
}

TTD_Session::~TTD_Session()
{
    SetTD_Terminal(nullptr);
}

void TTD_Session::SetTD_User(TTD_User* user)
{
    user_ = user;
    if (!user) return;
    const std::int32_t previous = keptUserId_;
    keptUserId_ = user->IdUser;
    keptDomainId_ = user->IdDominioCuenta;
    // The owner is told only when the kept id really changes, and it gets the old id so it can
    // drop the session from that bucket.
    if (owner_ && previous != keptUserId_) owner_->IndexKeptUser(*this, previous);
}

void TTD_Session::SetTD_Company(TTD_Company* company)
{
    company_ = company;
    if (company) keptCompanyId_ = company->IdEmpresa;
}

void TTD_Session::SetTD_Terminal(TTD_Terminal* terminal)
{
    if (terminal == terminal_) return;
    if (TTD_Terminal* previous = terminal_) {
        // terminal_ is cleared before the old terminal is told, and `previous` is not touched
        // after RemoveIfEmpty, which may delete it.
        terminal_ = nullptr;
        previous->DetachSession(this);
        if (previous->Owner()) previous->Owner()->RemoveIfEmpty(previous);
    }
    terminal_ = terminal;
    if (terminal) terminal->AttachSession(this);
}

TTD_ActiveProcesses& TTD_Session::TD_ActiveProcesses()
{
    if (!activeProcesses_) activeProcesses_ = std::make_unique<TTD_ActiveProcesses>(this, system_);
    return *activeProcesses_;
}

const std::string& TTD_Session::UserDescriptor()
{
    // Indexed only here, on first creation, so each session is listed once under its descriptor.
    if (userDescriptor_.empty()) {
        userDescriptor_ = NewDescriptor();
        if (owner_) owner_->IndexUserDescriptor(*this);
    }
    return userDescriptor_;
}

std::string TTD_Session::ClientDescriptor()
{
    // The server part is cut to 20 here; the user and company parts are only padded.
    const std::string server = system_ ? system_->ServerName().substr(0, kPartLength) : std::string();
    const std::string user = UserDescriptor();
    const std::string company = company_ ? companyDescriptor_
                                : system_ ? system_->TD_Dictionary().NoCompanyDescriptor()
                                          : std::string();
    if (IsBlank(server) || IsBlank(user) || IsBlank(company))
        LogFile().WriteLog(ltFail, "TTD_Session.GetClientDescriptor - ClientDescriptor Incompleto  - HLNumber: " +
                                       (system_ ? system_->GetHlNumber() : std::string()) + " - Terminal: " + Padded(server) +
                                       " - UserDesc: " + Padded(MaskDescriptor(user)) +
                                       " - CompDesc: " + Padded(MaskDescriptor(company)));
    return Padded(server) + Padded(user) + Padded(company);
}

void TTD_Session::MarkLogin()
{
    LastLoginDate = Now();
    State = "LOGIN";
}

} // namespace kv::system
