// The sign-on of a platform account that gave no password and has no session to join: the user
// types the password in the sign-on dialog. A wrong one is asked for again, saying so, up to
// PasswordTries in all; the last wrong one is refused as a wrong given password is.

#include "outside/logon/TLogOnServer.h"

#include "outside/logon/LogOnStatus.h"
#include "outside/logon/LogText.h"
#include "outside/logon/PasswordPrompt.h"
#include "platform/log/TLogFile.h"
#include "runtime/text/Text.h"

namespace kv::logond {

namespace {

// What the dialog says when it asks again: the refusal and where the user stands.
std::string RetryNotice(int attempt)
{
    return LogOnStatusText(status::WrongPassword) + " Intento " + std::to_string(attempt) + " de " +
           std::to_string(PasswordTries) + ".";
}

} // namespace

bool TLogOnServer::SignOnWithTypedPassword(const std::string& installation, const std::string& user,
                                           const std::string& company, std::string& message)
{
    const LogOnSettings& settings = context_->settings;
    PromptRequest request{settings.passwordDialog, text::trim(user), text::trim(company), installation,
                          settings.passwordDialogWait, context_->stopFd, {}};
    LogFile().WriteLog(ltUserLogin, "kvlogond LogOn: se pide la clave de " + OneLine(request.user));
    for (int attempt = 1;; ++attempt) {
        request.notice = attempt == 1 ? std::string() : RetryNotice(attempt);
        SecretText password(MaxTypedPasswordBytes);
        std::string failure;
        switch (AskPassword(request, password, failure)) {
        case PromptAnswer::Typed: {
            const bool signedOn = SignOn(installation, false, user, password.Text(), company, message);
            password.Wipe();
            if (signedOn || status_ != status::WrongPassword || attempt >= PasswordTries) return signedOn;
            // The refusal is not this sign-on's answer yet: the next try decides it.
            message.clear();
            lastFailure_.clear();
            LogFile().WriteLog(ltUserLogin, "kvlogond LogOn: clave no válida, se pide de nuevo (intento " +
                                                std::to_string(attempt + 1) + ")");
            continue;
        }
        case PromptAnswer::Cancelled:
            LogFile().WriteLog(ltUserLogin, "kvlogond LogOn: el usuario canceló el diálogo de clave");
            return Fail(status::Cancelled, {}, message);
        case PromptAnswer::Expired:
            LogFile().WriteLog(ltUserLogin, "kvlogond LogOn: el diálogo de clave no se respondió a tiempo");
            return Fail(status::Cancelled, {}, message);
        case PromptAnswer::Failed:
            // Without a dialog the caller is where it would be without a display.
            return Fail(status::NoLiveSession, failure, message);
        }
    }
}

} // namespace kv::logond
