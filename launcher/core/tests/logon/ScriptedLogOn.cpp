/*
 * Gives the scripted server its behaviour. The three sign-on entry points each pack their
 * arguments into a LogOnCall and pass it to next, which counts the call, keeps it as lastCall and
 * consumes one outcome from the script. LogOff, GetProgramVersion and GetLogOnStatus record what
 * they are asked and raise only when a test sets the field that asks for it. Every raise is an
 * EOleException that carries the test's text and one fixed code.
 */
#include "ScriptedLogOn.h"

#include "runtime/core/Exceptions.h"

namespace kv::launcher::testing {

namespace {
// The code every raised EOleException carries; tests choose only the text.
constexpr std::int32_t AutomationFailure = static_cast<std::int32_t>(0x80004005u);
}

// The count and lastCall are updated before any raise, so a failing sign-on is still recorded.
// `outcomes` must hold at least one entry.
bool ScriptedLogOn::next(LogOnCall call, std::string& message)
{
    ++logOnCalls;
    lastCall = std::move(call);
    const LogOnOutcome outcome = outcomes.front();
    // The last outcome is never removed, so it repeats. A script of {answers(false),
    // answers(true)} gives false, then true on every later call.
    if (outcomes.size() > 1)
        outcomes.pop_front();
    // An outcome without an answer raises with its text and leaves `message` untouched.
    if (!outcome.answer)
        throw EOleException(outcome.error, AutomationFailure);
    message = "mensaje del servidor";
    return *outcome.answer;
}

bool ScriptedLogOn::LogOn(const std::string& installationId, bool accountFlag, const std::string& user,
                          const std::string& password, const std::string& company, const std::string& programTitle,
                          std::int32_t ownerWindow, std::int32_t first, std::int32_t second, std::string& message)
{
    return next({"LogOn", installationId, accountFlag, user, password, company, programTitle, ownerWindow, first, second},
                message);
}

bool ScriptedLogOn::LogOnVariant1(const std::string& installationId, bool accountFlag, const std::string& user,
                                  const std::string& password, const std::string& programTitle,
                                  std::int32_t ownerWindow, std::int32_t first, std::int32_t second,
                                  std::string& message)
{
    // This variant takes no company, so `company` stays empty; only `method` tells it apart from
    // Variant2.
    return next({"LogOnVariant1", installationId, accountFlag, user, password, {}, programTitle, ownerWindow, first,
                 second},
                message);
}

bool ScriptedLogOn::LogOnVariant2(const std::string& installationId, bool accountFlag, const std::string& user,
                                  const std::string& password, const std::string& programTitle,
                                  std::int32_t ownerWindow, std::int32_t first, std::int32_t second,
                                  std::string& message)
{
    return next({"LogOnVariant2", installationId, accountFlag, user, password, {}, programTitle, ownerWindow, first,
                 second},
                message);
}

void ScriptedLogOn::LogOff()
{
    ++logOffCalls;
    // The count rises before the raise, so a failing LogOff is still counted.
    if (!logOffError.empty())
        throw EOleException(logOffError, AutomationFailure);
}

std::string ScriptedLogOn::GetProgramVersion(const std::string& programFile)
{
    // Each requested file is recorded in order, and all of them get the same version.
    versionAsked.push_back(programFile);
    return programVersion;
}

std::string ScriptedLogOn::GetLogOnStatusText()
{
    return statusText;
}

std::int32_t ScriptedLogOn::GetLogOnStatus()
{
    // statusRaises takes precedence over `status`.
    if (statusRaises)
        throw EOleException("El estado no está disponible", AutomationFailure);
    return status;
}

} // namespace kv::launcher::testing
