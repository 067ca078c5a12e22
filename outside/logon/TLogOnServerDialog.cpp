// The sign-on of a platform account that gave no password and has no session to join: the user
// types the password in the sign-on dialog, once per sign-on call. A wrong one is refused as a
// wrong given password is; the caller may sign on again.

#include "outside/logon/TLogOnServer.h"

#include "outside/logon/LogOnStatus.h"
#include "outside/logon/LogText.h"
#include "outside/logon/PasswordPrompt.h"
#include "platform/log/TLogFile.h"
#include "runtime/text/Text.h"

namespace kv::logond {

bool TLogOnServer::SignOnWithTypedPassword(const std::string& installation, const std::string& user,
                                           const std::string& company, std::string& message)
{
    const LogOnSettings& settings = context_->settings;
    const PromptRequest request{settings.passwordDialog, text::trim(user), text::trim(company), installation,
                                settings.passwordDialogWait, context_->stopFd};
    LogFile().WriteLog(ltUserLogin, "kvlogond LogOn: se pide la clave de " + OneLine(request.user));
    SecretText password(MaxTypedPasswordBytes);
    std::string failure;
    switch (AskPassword(request, password, failure)) {
    case PromptAnswer::Typed: {
        const bool signedOn = SignOn(installation, false, user, password.Text(), company, message);
        password.Wipe();
        return signedOn;
    }
    case PromptAnswer::Cancelled:
        LogFile().WriteLog(ltUserLogin, "kvlogond LogOn: el usuario canceló el diálogo de clave");
        return Fail(status::Cancelled, {}, message);
    case PromptAnswer::Expired:
        LogFile().WriteLog(ltUserLogin, "kvlogond LogOn: el diálogo de clave no se respondió a tiempo");
        return Fail(status::Cancelled, {}, message);
    case PromptAnswer::Failed:
        break;
    }
    // Without a dialog the caller is where it would be without a display.
    return Fail(status::NoLiveSession, failure, message);
}

} // namespace kv::logond
