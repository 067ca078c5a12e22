#pragma once
// The logging facade of every process. A message is written with a kind (TLogType); the text file
// writer and the event-log writer each write it when their level selects the kind. The settings
// come from Log.Ini in the common data folder, read once at the first write: [GLOBAL], then the
// section named after the program, then the one named after the program, "_" and ProcessId.
// Nothing here raises to the caller: a message that cannot be written is dropped (false).
//
// LogFile() answers the process's logger. In the server host (SetServerHostMode) each worker
// thread has its own logger, installed by the server with SetThreadLogFile.

#include "platform/log/TLogType.h"
#include "platform/log/TTextWriter.h"
#include "platform/log/TViewWriter.h"
#include "runtime/ini/IniFile.h"

#include <exception>
#include <mutex>
#include <string>
#include <string_view>

namespace kv {

class TLogFile {
public:
    TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // When not empty, the section ProcessName + "_" + ProcessId is applied too. Set it before the
    // first write.
    std::string ProcessId;

    // The executable's file name without extension; in server host mode ServerHostProcessName.
    const std::string& ProcessName() const { return processName_; }
    bool DebugActive() const { return debugActive_; }
    bool SettingsPending() const { return settingsPending_; }
    TTextWriter& TextWriter() { return textWriter_; }
    TViewWriter& ViewWriter() { return viewWriter_; }

    // True when the last writer that was offered the message wrote it.
    bool WriteLog(TLogType kind, std::string_view text);
    bool WriteAudit(std::string_view text);
    // text + "(Excepción: " + class name + " - " + message + ")"; a LogOnlyDetail the exception
    // carries comes after the message, " - " between them.
    bool WriteException(TLogType kind, std::string_view text, const std::exception& error);
    // text + "     --> Result = " + "True" / "False".
    bool WriteLogResult(TLogType kind, std::string_view text, bool flag);
    // Reads the settings if not read yet, then names the log file (any folder part is dropped);
    // the name wins over Log.Ini.
    void SetFileName(std::string_view path);

private:
    void loadSettingsOnce();
    void loadSettings();
    void applySection(const IniDocument& ini, const std::string& section);

    std::string processName_;
    bool debugActive_ = true;
    TViewWriter viewWriter_;
    TTextWriter textWriter_;
    bool settingsPending_ = true;
    // A process logger may be reached from several threads; one line at a time.
    std::recursive_mutex mutex_;
};

// The caller's logger: the process's own (created at first use), or in server host mode the
// calling thread's, which must have been installed ("LogFile. La variable LogFileCOMPlus debe ser
// creada!!" otherwise, as kv::Exception).
TLogFile& LogFile();

// The process name of loggers made in server host mode: their Log.Ini sections are "dllhost" and
// "dllhost_" + the object's name.
inline constexpr const char* ServerHostProcessName = "dllhost";

// Set by the server host daemon before its first call: loggers are then per thread, and loggers
// made afterwards take ServerHostProcessName.
void SetServerHostMode(bool on);
bool ServerHostMode();
// Installs the calling thread's logger in server host mode (not owned; nullptr removes it) and
// answers the previous one.
TLogFile* SetThreadLogFile(TLogFile* logger);

} // namespace kv
