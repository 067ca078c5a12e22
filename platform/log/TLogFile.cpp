/*
 * Implements the logging facade. Each write locks the logger, reads Log.Ini once through
 * logini::Prepare, applies its sections to both writers, then offers the line to the text writer
 * and the event-log writer. Exception and result lines are built as text and go through WriteLog.
 * LogFile chooses between a process-wide logger and a per-thread one, switched by a shared atomic
 * server-host flag.
 */
#include "platform/log/TLogFile.h"

#include "platform/log/LogIni.h"
#include "platform/log/LogNames.h"
#include "platform/log/LogOnlyDetail.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/Os.h"
#include "runtime/text/Text.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

namespace kv {

namespace {

std::string executableName()
{
    // A failure to learn the name gives an empty name, which makes the default log file ".log".
    try {
        return os::executableName();
    } catch (...) {
        return {};
    }
}

// kv exceptions name their own class; others give their demangled type name.
std::string classNameOf(const std::exception& error)
{
    if (auto* own = dynamic_cast<const Exception*>(&error))
        return own->ClassName();
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence free as the deleter. A non-zero status
    // leaves the mangled name.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

std::string messageOf(const std::exception& error)
{
    if (auto* own = dynamic_cast<const Exception*>(&error))
        return own->Message();
    return error.what();
}

std::atomic<bool> serverHostMode{false};
thread_local TLogFile* threadLogFile = nullptr;

// Objects in the server host log as they would in the platform's own object host, so one Log.Ini
// configures them whatever the daemon's file is called.
std::string processNameForSections()
{
    if (serverHostMode.load())
        return ServerHostProcessName;
    return logname::changeExtension(executableName(), "");
}

} // namespace

TLogFile::TLogFile()
    : processName_(processNameForSections()),
      viewWriter_(processName_),
      textWriter_(executableName())
{
}

bool TLogFile::WriteLog(TLogType kind, std::string_view text)
{
    try {
        std::lock_guard lock(mutex_);
        loadSettingsOnce();
        // Checked after loading, so Debug_Activo=0 in any applied section silences both writers,
        // ltForced included.
        if (!debugActive_)
            return false;
        bool result = false;
        if (textWriter_.Properties().Selects(kind))
            result = textWriter_.Write(kind, text);
        if (viewWriter_.Properties().Selects(kind))
            result = viewWriter_.Write(kind, text);
        return result;
    } catch (...) {
        return false;
    }
}

bool TLogFile::WriteAudit(std::string_view text)
{
    return WriteLog(ltAudit, text);
}

bool TLogFile::WriteException(TLogType kind, std::string_view text, const std::exception& error)
{
    try {
        std::string line(text);
        line += "(Excepción: ";
        line += classNameOf(error);
        line += " - ";
        line += messageOf(error);
        // Example: "Abrir" with std::runtime_error("x") and no detail gives "Abrir(Excepción:
        // std::runtime_error - x)".
        if (const std::string detail = LogDetailOf(error); !detail.empty()) {
            line += " - ";
            line += detail;
        }
        line += ")";
        return WriteLog(kind, line);
    } catch (...) {
        return false;
    }
}

bool TLogFile::WriteLogResult(TLogType kind, std::string_view text, bool flag)
{
    try {
        std::string line(text);
        line += "     --> Result = ";
        line += flag ? "True" : "False";
        return WriteLog(kind, line);
    } catch (...) {
        return false;
    }
}

void TLogFile::SetFileName(std::string_view path)
{
    try {
        std::lock_guard lock(mutex_);
        // Loading first means the sections are already applied, so Log.Ini can no longer replace
        // the name given here.
        loadSettingsOnce();
        textWriter_.Properties().SetFileName(logname::fileNamePart(path));
    } catch (...) {
        // the file keeps its name
    }
}

void TLogFile::loadSettingsOnce()
{
    if (!settingsPending_)
        return;
    // Cleared before loading, so a load that throws is not repeated on every write.
    settingsPending_ = false;   // a failure is not tried again
    try {
        loadSettings();
    } catch (...) {
        // the writers keep what they had
    }
}

void TLogFile::loadSettings()
{
    std::filesystem::path iniFile = logini::Location();
    if (iniFile.empty())
        return;
    IniDocument ini = logini::Prepare(iniFile);
    applySection(ini, "GLOBAL");
    // Sections go from widest to narrowest, so a key in the process section or the process-and-id
    // section is applied after the [GLOBAL] one.
    applySection(ini, processName_);
    if (!ProcessId.empty())
        applySection(ini, processName_ + "_" + ProcessId);
}

void TLogFile::applySection(const IniDocument& ini, const std::string& section)
{
    if (ini.sectionExists(section)) {
        LogSection values(ini.sectionValues(section));
        bool global = text::asciiUpper(text::trim(section)) == "GLOBAL";
        textWriter_.ApplySection(values, global);
        viewWriter_.ApplySection(values, global);
        // Keeps only the name part of whatever name the section set. The folder comes from the
        // writer's path.
        textWriter_.Properties().SetFileName(logname::fileNamePart(textWriter_.Properties().FileName()));
    }
    // Runs even when the section is absent. The current value is the default, so a section without
    // Debug_Activo leaves it unchanged.
    debugActive_ = ini.readInteger(section, "Debug_Activo", debugActive_ ? 1 : 0) != 0;
}

TLogFile& LogFile()
{
    if (serverHostMode.load()) {
        if (!threadLogFile)
            throw Exception("LogFile. La variable LogFileCOMPlus debe ser creada!!");
        return *threadLogFile;
    }
    // A function-local static, built on the first call outside server host mode. C++ makes its
    // initialization thread-safe.
    static TLogFile processLogFile;
    return processLogFile;
}

void SetServerHostMode(bool on)
{
    serverHostMode.store(on);
}

bool ServerHostMode()
{
    return serverHostMode.load();
}

TLogFile* SetThreadLogFile(TLogFile* logger)
{
    TLogFile* previous = threadLogFile;
    // Returning the previous logger lets a caller restore it when its work on this thread ends.
    threadLogFile = logger;
    return previous;
}

} // namespace kv
