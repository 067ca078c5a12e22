/*
 * Answers questions about the process's user and session and hands out the platform's data
 * folders. IsInteractiveUser reads the session, the process list and the executable folder through
 * a SessionSource, finds the shell named by GetShellFileName and compares its owner with
 * GetUserName. GetShellFolder serves folders from a cache keyed by sub-path, value name and five
 * environment variables, and finds them again through shellfolders::folderRoot and makeFolder when
 * the machine hive's stamp changed or the folder is gone.
 */
#include "platform/app/TKvApplication.h"

#include "platform/app/ShellFolders.h"
#include "runtime/os/FileStamp.h"
#include "runtime/registry/Registry.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

namespace kv {

namespace {

constexpr std::string_view defaultShell = "explorer.exe";
constexpr std::string_view noUserMarker = "SinUsuario.Txt";

class LiveSession final : public SessionSource {
public:
    int currentSessionId() const override { return os::currentSessionId(); }
    std::vector<os::ProcessInfo> processes() const override { return os::processes(); }
    std::filesystem::path executableFolder() const override { return os::executablePath().parent_path(); }
};

// The file name after the last folder separator of either kind.
std::string fileNameOf(std::string_view path)
{
    // Both separators are looked for, so a Windows-style or a slash path both reduce to the bare
    // name; a text with neither is returned whole.
    std::size_t slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The default shell has no process of its own name here: the session leader stands for it.
const os::ProcessInfo* shellProcess(const std::vector<os::ProcessInfo>& list, int session,
                                    const std::string& shell)
{
    auto found = list.end();
    // For the default shell the process whose pid equals the session id is taken whatever its
    // name; any other shell is matched by upper-cased executable name within the session.
    if (text::equalsIgnoreCase(shell, defaultShell)) {
        found = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.pid == session; });
    } else {
        const std::string wanted = text::upper(shell);
        found = std::find_if(list.begin(), list.end(), [&](const auto& p) {
            return p.sessionId == session && text::upper(p.exeName) == wanted;
        });
    }
    return found == list.end() ? nullptr : &*found;
}

// Throws when the folder cannot be listed: not knowing counts as a failure.
bool holdsNoUserMarker(const std::filesystem::path& folder)
{
    // The iterator constructor without an error code throws when the folder cannot be listed,
    // which IsInteractiveUser turns into false.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (text::equalsIgnoreCase(entry.path().filename().string(), noUserMarker) && !entry.is_directory())
            return true;
    return false;
}

} // namespace

const SessionSource& systemSession()
{
    // One live source for the whole process, built on first use.
    static const LiveSession live;
    return live;
}

bool TKvApplication::IsAdministrator()
{
    return os::isAdministrator();
}

bool TKvApplication::IsInteractiveUser()
{
    return IsInteractiveUser(systemSession());
}

bool TKvApplication::IsInteractiveUser(const SessionSource& session)
{
    try {
        const int sessionId = session.currentSessionId();
        // A session id of zero or below is not interactive, and no process is listed.
        if (sessionId <= 0)
            return false;
        const auto list = session.processes();
        const os::ProcessInfo* shell = shellProcess(list, sessionId, GetShellFileName());
        // An empty owner never matches, even when GetUserName also failed and gave "".
        if (shell == nullptr || shell->owner.empty() || shell->owner != GetUserName())
            return false;
        const auto folder = session.executableFolder();
        return !folder.empty() && !holdsNoUserMarker(folder);
    } catch (const std::exception&) {
        return false;
    }
}

std::string TKvApplication::GetUserName()
{
    try {
        return os::currentUser();
    } catch (const std::exception&) {
        return {};
    }
}

std::string TKvApplication::GetShellFileName()
{
    try {
        auto key = RegistryKey::open(Hive::LocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\WinLogon",
                                     RegistryKey::Mode::Read);
        std::string value = key ? key->readString("Shell").value_or(std::string()) : std::string();
        // A value containing the default shell's name (both sides passed through text::fold) gives
        // the default even with a path or extra words around it; any other value is cut to its
        // file name.
        if (value.empty() || text::fold(value).find(text::fold(defaultShell)) != std::string::npos)
            return std::string(defaultShell);
        return fileNameOf(value);
    } catch (const std::exception&) {
        return std::string(defaultShell);
    }
}

namespace {

// Server objects ask for their folders on every call. A folder found is kept while everything its
// place comes from stays the same: the machine hive (by its stamp) and the variables that move the
// known folders; it is checked to still be a folder each time it is handed out.
struct ShellFolderKey {
    std::string subPath;
    std::string valueName;
    // Values of the five variables in a fixed order; an unset variable is nullopt, which differs
    // from an empty one.
    std::vector<std::optional<std::string>> environment;
    // Left out of the ordering, so each sub-path, name and environment has one entry whose stamp
    // is compared apart; a hive change replaces the entry instead of adding one.
    os::FileStamp hive;

    bool operator<(const ShellFolderKey& o) const
    {
        return std::tie(subPath, valueName, environment) < std::tie(o.subPath, o.valueName, o.environment);
    }
};

struct KeptShellFolder {
    os::FileStamp hive;
    std::string folder;
};

std::mutex shellFolderMutex;
std::map<ShellFolderKey, KeptShellFolder> shellFolders;

ShellFolderKey shellFolderKey(std::string_view subPath, std::string_view valueName)
{
    // The value name is upper-cased so lookups ignore ASCII case; the hive's stamp is taken before
    // any search.
    ShellFolderKey key{std::string(subPath), text::asciiUpper(valueName), {}, os::stampOf(hivePath(Hive::LocalMachine))};
    for (const char* name : {"KOVEX_ROOT", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
        key.environment.push_back(os::environmentVariable(name));
    return key;
}

std::string findShellFolder(std::string_view subPath, std::string_view valueName)
{
    auto root = shellfolders::folderRoot(valueName);
    return root ? shellfolders::makeFolder(*root, subPath) : std::string();
}

} // namespace

std::string TKvApplication::GetShellFolder(std::string_view subPath, std::string_view valueName)
{
    try {
        ShellFolderKey key = shellFolderKey(subPath, valueName);
        {
            std::lock_guard lock(shellFolderMutex);
            auto found = shellFolders.find(key);
            std::error_code ec;
            // A hit needs the same hive stamp and a folder that still exists; anything else
            // searches again.
            if (found != shellFolders.end() && found->second.hive == key.hive &&
                std::filesystem::is_directory(found->second.folder, ec))
                return found->second.folder;
        }
        // Searched outside the lock, so two callers may both search; the later store overwrites
        // the earlier.
        std::string folder = findShellFolder(subPath, valueName);
        std::lock_guard lock(shellFolderMutex);
        // Kept only when found, when os::settled accepts the stamp and when the hive is unchanged
        // since the key was made, so a folder read while the hive was changing is not cached.
        if (!folder.empty() && os::settled(key.hive) && os::stampOf(hivePath(Hive::LocalMachine)) == key.hive) {
            const os::FileStamp hive = key.hive;
            shellFolders[std::move(key)] = KeptShellFolder{hive, folder};
        }
        return folder;
    } catch (const std::exception&) {
        return {};
    }
}

std::string TKvApplication::GetCommonDataFolder(std::string_view subPath)
{
    // The common folder sits under Kovex within the Common AppData folder.
    return GetShellFolder("Kovex\\" + std::string(subPath), "Common AppData");
}

std::string TKvApplication::GetUserDataFolder(std::string_view subPath, std::string_view userName)
{
    std::string user = userName.empty() ? GetUserName() : std::string(userName);
    if (user.empty())
        return {};   // never hand out the folder shared by all users
    // A user name whose level is "." or ".." makes makeFolder refuse, giving "".
    return GetShellFolder("Kovex\\" + std::string(subPath) + "\\Usuarios\\" + user, "Common AppData");
}

} // namespace kv
