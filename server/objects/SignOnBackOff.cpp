#include "server/objects/SignOnBackOff.h"

#include "runtime/complus/ObjectContext.h"
#include "runtime/text/Text.h"

#include <chrono>

namespace kv::objects {

guard::GuessPolicy& SignOnGuesses()
{
    static guard::GuessPolicy policy;
    return policy;
}

guard::GuessedName GuessedUser(const SignOnUser& user)
{
    return {text::fold(user.installation) + "\n#" + std::to_string(user.userId), true};
}

guard::GuessedName GuessedUnknownName(std::string_view installation, std::string_view domain, std::string_view userName)
{
    const std::string name = text::trim(domain) + "\\" + text::trim(userName);
    return {text::fold(text::trim(installation)) + '\n' + text::fold(std::string_view(name).substr(0, SignOnNameBytes)),
            false};
}

std::string SignOnCaller()
{
    const ObjectContext* context = ObjectContext::Current();
    if (!context) return {};
    if (!context->CallerOrigin().empty()) return context->CallerOrigin();
    return context->CallerIdentity(DirectCaller);
}

void LogGuessWindow(TLogFile& log, std::string_view userName, std::string_view caller, const guard::GuessWindow& window)
{
    const std::string shownCaller = caller.empty() ? std::string("un origen sin comprobar") : text::singleLine(caller);
    const std::string whose = window.shared ? "los de todo llamador no habitual; el último fallo llegó de " + shownCaller
                                            : "los de " + shownCaller;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(window.length).count();
    log.WriteLog(ltError, "TTalvoSession - Demasiados inicios de sesión fallidos de " +
                              text::singleLine(userName.substr(0, SignOnNameBytes)) + ": se rechazan sin verificar durante " +
                              std::to_string(seconds) + " s " + whose);
}

} // namespace kv::objects
