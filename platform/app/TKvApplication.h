#pragma once
// Class functions on the operating-system environment of the platform: the current user, the
// administrator test, the interactive-user test and the platform's common and per-user data
// folders. Folder results end with the separator "/". Failures give "" or false; only
// IsAdministrator raises (kv::EOSError) when the process's groups cannot be read.

#include "runtime/os/Os.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// What the interactive-user test looks at: the caller's session, the running processes and the
// folder of the running executable. The system's one reads them live; tests give their own.
class SessionSource {
public:
    virtual ~SessionSource() = default;
    virtual int currentSessionId() const = 0;
    virtual std::vector<os::ProcessInfo> processes() const = 0;
    virtual std::filesystem::path executableFolder() const = 0;
};

const SessionSource& systemSession();

class TKvApplication {
public:
    TKvApplication() = delete;

    static bool IsAdministrator();
    // True when the session's shell process runs in the caller's session, is owned by the current
    // user, and no "SinUsuario.Txt" (any case) lies beside the running executable.
    static bool IsInteractiveUser();
    static bool IsInteractiveUser(const SessionSource& session);
    static std::string GetUserName();          // DOMAIN\LOGIN, upper case
    static std::string GetShellFileName();     // "explorer.exe" stands for the session leader

    // The folder named by a value of the machine's shell-folder key (or, without one, the
    // system's own folder of that name), then the sub-path; created with its parents.
    static std::string GetShellFolder(std::string_view subPath, std::string_view valueName);
    static std::string GetCommonDataFolder(std::string_view subPath);
    // <common>/<subPath>/Usuarios/<user>/; the current user (DOMAIN\LOGIN) gives two levels.
    static std::string GetUserDataFolder(std::string_view subPath, std::string_view userName);
};

} // namespace kv
