/*
 * Maps the Windows known folders onto this system. When KOVEX_ROOT is set, each folder is laid out
 * under it as in a Windows tree, with the per-user ones under home/<login>. Otherwise each folder
 * comes from the XDG variables, the user-dirs.dirs file and the home folder, with fixed fallbacks.
 */
#include "runtime/os/Os.h"
#include "runtime/os/SystemFiles.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kv::os {

namespace {

namespace fs = std::filesystem;

fs::path homeFolder()
{
    auto home = environmentVariable("HOME");
    if (home && !home->empty())
        return fs::path(*home);
    // A password entry larger than this fixed buffer makes the lookup fail, and "/" is answered.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && entry.pw_dir)
        return fs::path(entry.pw_dir);
    return fs::path("/");
}

// An XDG base-directory variable counts only when it holds an absolute path.
fs::path xdgBase(std::string_view variable, const fs::path& fallback)
{
    auto value = environmentVariable(variable);
    // Example: XDG_DATA_HOME="data" is relative, so the fallback is used.
    if (value && fs::path(*value).is_absolute())
        return fs::path(*value);
    return fallback;
}

std::optional<fs::path> userDir(std::string_view key, const fs::path& home)
{
    fs::path config = xdgBase("XDG_CONFIG_HOME", home / ".config");
    auto text = detail::readTextFile(config / "user-dirs.dirs");
    // Without a readable user-dirs.dirs there is no value, and the caller's own fallback applies.
    return text ? detail::userDirsValue(*text, key, home) : std::nullopt;
}

fs::path underRoot(const fs::path& root, KnownFolder folder)
{
    // The account is looked up only for the folders that belong to it.
    const auto user = [&root] { return root / "home" / loginName(); };
    switch (folder) {
    case KnownFolder::CommonAppData: return root / "ProgramData";
    case KnownFolder::AppData: return user() / "AppData" / "Roaming";
    case KnownFolder::LocalAppData: return user() / "AppData" / "Local";
    case KnownFolder::Personal: return user() / "Documents";
    case KnownFolder::Desktop: return user() / "Desktop";
    case KnownFolder::Temp: return root / "tmp";
    case KnownFolder::Startup: return user() / ".config" / "autostart";
    }
    return {};
}

fs::path onSystem(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::CommonAppData:
        return "/var/lib";
    case KnownFolder::AppData:
    case KnownFolder::LocalAppData:
        // AppData and LocalAppData share one folder here.
        return xdgBase("XDG_DATA_HOME", homeFolder() / ".local" / "share");
    case KnownFolder::Personal: {
        fs::path home = homeFolder();
        if (auto configured = userDir("XDG_DOCUMENTS_DIR", home))
            return *configured;
        std::error_code ec;
        // Without a Documents folder, Personal is the home folder itself, while Desktop below
        // answers home/Desktop even when it does not exist.
        return fs::is_directory(home / "Documents", ec) ? home / "Documents" : home;
    }
    case KnownFolder::Desktop: {
        fs::path home = homeFolder();
        return userDir("XDG_DESKTOP_DIR", home).value_or(home / "Desktop");
    }
    case KnownFolder::Temp:
        // TMPDIR counts only when it is absolute; otherwise "/tmp" is used.
        return xdgBase("TMPDIR", "/tmp");
    case KnownFolder::Startup:
        return xdgBase("XDG_CONFIG_HOME", homeFolder() / ".config") / "autostart";
    }
    return {};
}

} // namespace

fs::path knownFolder(KnownFolder folder)
{
    if (auto root = kovexRoot())
        return underRoot(*root, folder);
    return onSystem(folder);
}

} // namespace kv::os
