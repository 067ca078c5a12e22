/*
 * Supplies the one guessing policy of the process, works out from the calling thread's object
 * context which source a sign-on failure counts against, and writes the line logged when a window
 * opens. The policy is a function-local static, built on first use and shared by every caller.
 */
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

std::string SignOnSource()
{
    const ObjectContext* context = ObjectContext::Current();
    if (!context) return {};
    // The origin the host recorded comes before the identity proved for the direct caller; with no
    // context at all the source is empty.
    if (!context->CallerOrigin().empty()) return context->CallerOrigin();
    return context->CallerIdentity(DirectCaller);
}

void LogGuessWindow(TLogFile& log, std::string_view userName, std::string_view source, const guard::GuessWindow& window)
{
    // An empty source is logged under a fixed unproven label, and both texts are made single-line
    // so neither can split the log line.
    const std::string shownSource = source.empty() ? std::string("un origen sin comprobar") : text::singleLine(source);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(window.length).count();
    log.WriteLog(ltError, "TTalvoSession - Demasiados inicios de sesión fallidos desde " + shownSource +
                              ": se rechazan sin verificar durante " + std::to_string(seconds) +
                              " s; el último fallo fue para " + text::singleLine(userName.substr(0, SignOnNameBytes)));
}

} // namespace kv::objects
