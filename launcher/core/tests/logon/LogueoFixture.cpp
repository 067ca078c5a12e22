/*
 * Implements the shared fixture. ScriptedObject answers three named automation methods from a
 * queue. The constructor fills the system information with the installation's platform and client
 * records, installs a desktop that records shell starts, object creation and message boxes, and
 * sends the diagnostic log to a file in the temporary folder. makeLogueo builds a TLogueo whose
 * server factory counts its calls and raises while factoryError is set.
 */
#include "LogueoFixture.h"

#include "platform/log/TLogFile.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/Os.h"

#include <fstream>
#include <sstream>

namespace kv::launcher::testing {

namespace {

// Dispatch ids of the only names ScriptedObject knows; any other name is refused.
const std::map<std::string, DispId, std::less<>> objectMethods{
    {"MessageBox", 1}, {"MessageDetailedBox", 2}, {"ActualizarEjecutable", 3}};

} // namespace

HResult ScriptedObject::GetIDsOfNames(std::string_view name, DispId& id) const noexcept
{
    const auto found = objectMethods.find(name);
    // An unknown name gets DISPID_UNKNOWN and DISP_E_UNKNOWNNAME, so the caller can tell the
    // object lacks that method.
    id = found == objectMethods.end() ? DISPID_UNKNOWN : found->second;
    return found == objectMethods.end() ? DISP_E_UNKNOWNNAME : S_OK;
}

HResult ScriptedObject::Invoke(DispId id, std::uint16_t, std::span<Variant> args, Variant* result,
                               ExcepInfo* excep) noexcept
{
    std::string name;
    // Reverse lookup by id; an id outside the map records an empty name.
    for (const auto& [n, i] : objectMethods)
        if (i == id)
            name = n;
    // The span is stored reversed, so each recorded call lists its first argument first.
    calls.push_back({name, std::vector<Variant>(args.rbegin(), args.rend())});
    // A failing object still records the call before raising, and fills the exception only when
    // the caller passed room for it.
    if (fails) {
        if (excep)
            *excep = {"ScriptedObject", "el objeto falló", E_FAIL};
        return DISP_E_EXCEPTION;
    }
    // Answers are taken from the front, but the last one is never popped, so answers {11, 1} give
    // 11, then 1, 1 and so on. The queue must not be empty.
    const std::int32_t answer = answers.front();
    if (answers.size() > 1)
        answers.pop_front();
    if (result)
        *result = answer;
    return S_OK;
}

LogueoTest::LogueoTest()
{
    // Records the common client folder under the platform key and the installation number under
    // the installation's client key.
    sysInfo.set("platform", std::string("CommonFilesKovexClient=<S>") + CommonClientFolder);
    sysInfo.set(std::string("client ") + InstallationKey + " 0", std::string("HLNumber=") + InstallationKey);
    // By default there is no UpdateAutomatico line, which the version tests treat as automatic.
    setAutoUpdate("");
    sysInfoSeam_ = std::make_unique<sysinfo::ScopedSysInfoSource>(sysInfo);

    Desktop d;
    d.shellExecute = [this](std::intptr_t, std::string_view verb, std::string_view file, std::string_view parameters,
                            std::string_view folder, int showMode, const os::StartExtras& extras) {
        shellCalls.push_back({std::string(verb), std::string(file), std::string(parameters), std::string(folder),
                              showMode, extras.environment, static_cast<bool>(extras.onEarlyEnd)});
        // Shell results follow the same queue rule as ScriptedObject's answers, with 42 by
        // default.
        const std::intptr_t answer = shellResults.front();
        if (shellResults.size() > 1)
            shellResults.pop_front();
        return answer;
    };
    d.createObject = [this](std::string_view progId) -> std::shared_ptr<IDispatchObj> {
        objectsAsked.emplace_back(progId);
        const auto found = objects.find(std::string(progId));
        // Objects not placed in `objects` raise as an invalid class string, which sends the
        // session to the system box.
        if (found == objects.end())
            throw EOleSysError("Cadena de clase no válida", static_cast<std::int32_t>(CO_E_CLASSSTRING));
        return found->second;
    };
    d.systemMessageBox = [this](std::int32_t owner, const std::string& text, const std::string& caption,
                                std::int32_t flags) {
        boxes.push_back({owner, text, caption, flags});
        return boxAnswer;
    };
    // Read at each call, so a test may change `interactive` after the fixture is built.
    d.isInteractiveUser = [this] { return interactive; };
    desktopSeam_ = std::make_unique<ScopedDesktop>(std::move(d));

    // Every kind goes to a file of this test; nothing to the system log.
    TLogFile& log = LogFile();
    log.SetFileName("launcher-tests.log");
    log.TextWriter().Properties().SetPath(temp_.path().string() + "/");
    log.TextWriter().Properties().SetLevel(0x7FFFFFFF);
    log.ViewWriter().Properties().SetLevel(0);
}

LogueoTest::~LogueoTest() = default;

std::vector<std::string> LogueoTest::defaultParameters()
{
    return {InstallationKey, "n", "ana", "EMP01", "", "(secreto)"};
}

std::string LogueoTest::programFile()
{
    return os::executablePath().string();
}

std::unique_ptr<TLogueo> LogueoTest::makeLogueo(std::vector<std::string> parameters)
{
    // The factory reads `server` when it is called, not when makeLogueo runs, and raises a
    // class-not-registered error while factoryError is set.
    auto factory = [this]() -> std::shared_ptr<logon::ILogOn> {
        ++factoryCalls;
        if (!factoryError.empty())
            throw EOleSysError(factoryError, static_cast<std::int32_t>(REGDB_E_CLASSNOTREG));
        return server;
    };
    // Owner window 77 and title Kovex are the values the tests expect in boxes and sign-on calls.
    return std::make_unique<TLogueo>(programFile(), 77, "Kovex", factory, std::move(parameters));
}

void LogueoTest::setAutoUpdate(const std::string& value)
{
    // Record 3 of the installation's client key; an empty value stores an empty record.
    sysInfo.set(std::string("client ") + InstallationKey + " 3",
                value.empty() ? std::string() : "UpdateAutomatico=<B>" + value);
}

std::vector<std::string> LogueoTest::logLines() const
{
    // Reads the whole file again at each call, so it sees every line written since the last read.
    std::ifstream in(temp_.path() / "launcher-tests.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool LogueoTest::logHas(const std::string& text) const
{
    for (const auto& line : logLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace kv::launcher::testing
