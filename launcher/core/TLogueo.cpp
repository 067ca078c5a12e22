/*
 * Runs the launcher's sign-on against a log-on server that the factory makes fresh for each LogOn,
 * keeping it only while a session holds. Login reads user, company, account flag and an optional
 * password from the command-line parameters, then calls LogOn, which retries a raising server
 * through callLogOn and reads the result through readStatus. After a success it compares the
 * program file's version with the server's and, when auto-update is on, starts the self-update and
 * fails the sign-on. Exit statuses set the exit flag silently, while other failures show a message
 * box. LogOff, also run by the destructor, releases the server.
 */
#include "launcher/core/TLogueo.h"

#include "launcher/core/TLogueoDesktop.h"
#include "launcher/core/TLogueoTexts.h"
#include "launcher/core/UpdateAdministrator.h"
#include "platform/files/FileVersion.h"
#include "platform/log/TLogFile.h"
#include "platform/result/VariantHelpers.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kv::launcher {

namespace {

// These are 1-based positions, as parameter() counts them; parameter 1, the installation, is read
// directly in InstallationId.
constexpr int AccountFlagParameter = 2;
constexpr int UserParameter = 3;
constexpr int CompanyParameter = 4;
constexpr int PasswordParameter = 6;
constexpr std::size_t InstallationIdLength = 10;
constexpr int MaxTries = 3;

// This process's own command-line parameters, without the program: the kernel keeps argv as
// NUL-terminated items.
std::vector<std::string> ownParameters()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> items;
    std::size_t start = 0;
    // For example, "launcher\0A\0\0B\0" splits into "launcher", "A", "", "B": an empty argument
    // stays as an empty item, and the final NUL adds none.
    while (start < all.size()) {
        // Without a final NUL, the last item runs to the end of the text.
        const auto end = std::min(all.find('\0', start), all.size());
        items.emplace_back(all, start, end - start);
        start = end + 1;
    }
    // A file that cannot be read gives no items and so no parameters.
    if (!items.empty())
        items.erase(items.begin());
    return items;
}

} // namespace

TLogueo::TLogueo(std::string programFileName, std::int32_t ownerWindow, std::string programTitle,
                 LogOnFactory factory)
    : TLogueo(std::move(programFileName), ownerWindow, std::move(programTitle), std::move(factory), ownParameters())
{
}

TLogueo::TLogueo(std::string programFileName, std::int32_t ownerWindow, std::string programTitle,
                 LogOnFactory factory, std::vector<std::string> parameters)
    : factory_(std::move(factory)), programFileName_(std::move(programFileName)),
      programTitle_(std::move(programTitle)), ownerWindow_(ownerWindow),
      refreshMessage_(RegisterWindowMessage("WM_REFRESHCONNECTION")), parameters_(std::move(parameters))
{
    // Only the account flag is upper-cased, so "n" and "N" both set the flag in Login; user and
    // company are kept as given.
    accountFlagText_ = text::upper(parameter(AccountFlagParameter));
    userText_ = parameter(UserParameter);
    companyText_ = parameter(CompanyParameter);
}

TLogueo::~TLogueo()
{
    LogOff();
}

std::string TLogueo::parameter(int index) const
{
    // Positions out of range, including 0 and negatives, read as empty, so a short command line
    // gives empty user, company and password fields.
    if (index < 1 || static_cast<std::size_t>(index) > parameters_.size())
        return {};
    return parameters_[static_cast<std::size_t>(index) - 1];
}

bool TLogueo::LogOn(std::int32_t mode, bool accountFlag, const std::string& user, const std::string& password,
                    const std::string& company, std::int32_t first, std::int32_t second, std::string& message)
{
    message.clear();
    bool success = false;
    try {
        // Each attempt makes a fresh server that replaces any one held; a factory that raises
        // leaves none, and the message names its error.
        server_ = factory_();
    } catch (const std::exception& e) {
        server_.reset();
        message = std::string(logueo_text::FactoryFailed) + e.what() + ")";
    }
    if (server_) {
        try {
            success = callLogOn(mode, accountFlag, user, password, company, first, second, message);
            // Without a readable status there is no session to work with, whatever the call said.
            if (!readStatus())
                success = false;
            // The table's status text replaces whatever message the server call wrote, even on
            // success; a success whose status has no text ends with an empty message and is not
            // logged.
            message = LogOnStatusText(status_);
            if (success) {
                // Only a successful sign-on records the two integers: second as the preset one,
                // first as the selected one.
                presetInteger_ = second;
                selectedInteger_ = first;
            } else {
                server_.reset();
                // A status the table has no text for is told in the server's own words (a wrong
                // password is not an unavailable server); only without those is it "unavailable".
                if (message.empty())
                    message = text::trim(statusText_);
                // For example, status 7 with no table text and an empty server text gives
                // ServerUnavailable followed by "7)".
                if (message.empty())
                    message = logueo_text::ServerUnavailable + std::to_string(status_) + ")";
            }
        } catch (const std::exception& e) {
            // A third raise from callLogOn lands here, as does any raise from the status reads
            // other than EOleError.
            server_.reset();
            success = false;
            message = std::string(logueo_text::Anomaly) + e.what() + ")";
        }
    }
    // A factory that returns no server without raising gets the NoServer text.
    if (!server_ && message.empty())
        message = logueo_text::NoServer;
    // Every non-empty message is logged as a failure, including a successful sign-on's status
    // text.
    if (!message.empty())
        LogFile().WriteLog(ltFail, message);
    return success;
}

// A server that answers (true or false) is asked once; one that raises is asked again, and its
// third failure goes to the caller.
bool TLogueo::callLogOn(std::int32_t mode, bool accountFlag, const std::string& user, const std::string& password,
                        const std::string& company, std::int32_t first, std::int32_t second, std::string& message)
{
    // Only raises are counted as tries. Modes 1 and 2 send no company, and any other mode returns
    // false at once without asking the server.
    for (int tries = 0;;) {
        try {
            switch (mode) {
            case 0:
                return server_->LogOn(InstallationId(), accountFlag, user, password, company, programTitle_,
                                      ownerWindow_, first, second, message);
            case 1:
                return server_->LogOnVariant1(InstallationId(), accountFlag, user, password, programTitle_,
                                              ownerWindow_, first, second, message);
            case 2:
                return server_->LogOnVariant2(InstallationId(), accountFlag, user, password, programTitle_,
                                              ownerWindow_, first, second, message);
            default:
                return false;
            }
        } catch (const std::exception&) {
            // The third raise goes on to LogOn; no pause separates the tries.
            if (++tries >= MaxTries)
                throw;
        }
    }
}

bool TLogueo::readStatus()
{
    statusText_.clear();
    try {
        // An EOleError from either read forces status 10, one of the silent exit statuses, and
        // drops the server.
        status_ = server_->GetLogOnStatus();
        statusText_ = server_->GetLogOnStatusText();
        return true;
    } catch (const EOleError&) {
        status_ = 10;
        server_.reset();
        return false;
    }
}

bool TLogueo::Login(std::int32_t mode, std::int32_t first, std::int32_t second)
{
    lastMessage_.clear();
    // A preset of 0 takes the caller's second value; a non-zero preset, as left by an earlier
    // success, is kept and the caller's second is ignored.
    if (presetInteger_ == 0)
        presetInteger_ = second;
    // A -1 in either value resets both to 0: Login(0, -1, 5) with preset 0 first sets the preset
    // to 5, then signs on with first 0 and preset 0.
    if (first == -1 || presetInteger_ == -1) {
        first = 0;
        presetInteger_ = 0;
    }
    // A missing or malformed password parameter sends NoPasswordText instead.
    const std::string password = ReadCommandLinePassword() ? commandLinePassword_ : std::string(NoPasswordText);
    const bool accountFlag = accountFlagText_ == "N";

    bool result = LogOn(mode, accountFlag, userText_, password, companyText_, first, presetInteger_, lastMessage_);
    if (result) {
        // No windows here, so no window messages wait to be processed.
        if (const auto session = server_->GetSession())
            countryCode_ = session->CountryCode();
        // A newer version on the server, with auto-update on for the server's installation, turns
        // the success into a failure with status 10, so the launcher exits silently; the update
        // starts only for an interactive user.
        if (serverHoldsNewerVersion() && IsAutoUpdateOn(server_->GetInstallationId())) {
            if (desktop().isInteractiveUser())
                startSelfUpdate();
            status_ = 10;
            result = false;
        }
    }

    // This check runs whether or not the sign-on succeeded; an exit status clears the message and
    // skips the box.
    if (std::ranges::find(LogOnExitStatuses, status_) != std::end(LogOnExitStatuses)) {
        exitFlag_ = true;
        lastMessage_.clear();
    } else if (!result) {
        ShowPlainMessageBox(ownerWindow_, lastMessage_, logueo_text::ErrorCaption, 16);
    }
    return result;
}

// Normalised versions compare correctly as texts.
bool TLogueo::serverHoldsNewerVersion()
{
    const std::string own = NormalizeVersion(GetFileVersionText(programFileName_));
    const std::string held = NormalizeVersion(server_->GetProgramVersion(programFileName_));
    // Equal versions, or an older one on the server, mean no update.
    return own < held;
}

void TLogueo::startSelfUpdate()
{
    // The tail starts at parameter 1, so the update receives every parameter in quotes, with the
    // password blanked.
    ExecuteUpdateAdministrator(SelfUpdateKind, PlatformClient().CommonFilesKovexClient(), programFileName_,
                               QuotedParamTail(1));
}

void TLogueo::LogOff()
{
    lastMessage_.clear();
    if (server_) {
        try {
            server_->LogOff();
        } catch (const std::exception& e) {
            // A raise from the server's LogOff becomes the last message instead of going on; the
            // server is dropped either way.
            lastMessage_ = e.what();
        }
    }
    server_.reset();
}

bool TLogueo::ReadCommandLinePassword()
{
    commandLinePassword_.clear();
    const std::string value = parameter(PasswordParameter);
    const auto close = value.find(')');
    // Only a value wrapped as "(...)" whose first ")" is its last character counts: "(abc)" gives
    // "abc", "()" gives an empty password, while "(a)b)" or "abc" give none.
    if (value.size() < 2 || value.front() != '(' || close != value.size() - 1)
        return false;
    commandLinePassword_ = value.substr(1, value.size() - 2);
    return true;
}

std::string TLogueo::InstallationId() const
{
    // The value is trimmed first and then cut to 10 characters; a shorter value is kept whole.
    return text::trim(parameter(1)).substr(0, InstallationIdLength);
}

std::string TLogueo::QuotedParamTail(int index) const
{
    std::string tail;
    // Indexes below 1 start at 1; with four parameters, QuotedParamTail(3) gives the blank-led
    // quoted third and fourth parameters.
    for (int i = std::max(index, 1); static_cast<std::size_t>(i) <= parameters_.size(); ++i)
        tail += " \"" + (i == PasswordParameter ? std::string() : parameter(i)) + "\"";
    return tail;
}

sysinfo::TSysPlatformClient& TLogueo::PlatformClient()
{
    // The client is made once and kept; a raise leaves it unset, so the next call tries again.
    if (!platformClient_)
        platformClient_ = sysinfo::TKvSysInfoGateWay::SysPlatformClientNewInstance();
    return *platformClient_;
}

} // namespace kv::launcher
