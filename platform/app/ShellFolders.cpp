/*
 * Turns a shell-folder value name into a created folder path. folderRoot reads the value from the
 * machine hive's User Shell Folders key and expands its first %NAME% reference, falling back to
 * the system's known folder for five standard names. makeFolder then appends the sub-path levels
 * cleaned by levelsOf and creates the whole chain.
 */
#include "platform/app/ShellFolders.h"

#include "runtime/os/InstallFolders.h"
#include "runtime/os/Os.h"
#include "runtime/registry/Registry.h"
#include "runtime/text/Text.h"

#include <filesystem>
#include <vector>

namespace kv::shellfolders {

namespace {

constexpr std::string_view shellFoldersKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Names match ignoring ASCII case, so "appdata" maps to the AppData known folder; any name outside
// these five gives nothing.
std::optional<os::KnownFolder> knownFolderNamed(std::string_view valueName)
{
    struct Entry { std::string_view name; os::KnownFolder folder; };
    static constexpr Entry entries[] = {
        {"Common AppData", os::KnownFolder::CommonAppData},
        {"AppData", os::KnownFolder::AppData},
        {"Local AppData", os::KnownFolder::LocalAppData},
        {"Personal", os::KnownFolder::Personal},
        {"Desktop", os::KnownFolder::Desktop},
    };
    for (const auto& entry : entries)
        if (text::asciiEqualsIgnoreCase(entry.name, valueName))
            return entry.folder;
    return std::nullopt;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement containing `from` is not
    // expanded again: replacing "%A%" by "x%A%y" in "%A%" gives "x%A%y" once.
    for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

// The levels of a sub-path, with the characters a folder name cannot hold replaced.
std::optional<std::vector<std::string>> levelsOf(std::string_view subPath)
{
    std::vector<std::string> levels;
    std::string level;
    auto close = [&] {
        if (!level.empty())
            levels.push_back(std::move(level));
        level.clear();
    };
    for (char c : subPath) {
        if (c == '\0')
            return std::nullopt;
        if (c == '\\')
            close();
        else if (std::string_view("/*?\"<>|").find(c) != std::string_view::npos)
            level += '-';
        else
            level += c;
    }
    close();
    for (const auto& l : levels)
        if (l == "." || l == "..")
            return std::nullopt;
    return levels;
}

} // namespace

std::string expandFirstReference(std::string_view value)
{
    std::string result(value);
    std::size_t open = result.find('%');
    // Without an opening % or a closing one after it, close is npos and the value comes back
    // unchanged; "%HOME%/x" gives the reference "%HOME%" and the name "HOME".
    std::size_t close = open == std::string::npos ? open : result.find('%', open + 1);
    if (close == std::string::npos)
        return result;
    const std::string reference = result.substr(open, close - open + 1);
    const std::string name = reference.substr(1, reference.size() - 2);
    replaceAll(result, reference, os::environmentVariable(name).value_or(std::string()));
    return result;
}

std::string makeFolder(std::string_view root, std::string_view subPath)
{
    if (root.empty())
        return {};
    auto levels = levelsOf(subPath);
    if (!levels)
        return {};
    std::string folder(root);
    // Trailing slashes are trimmed but never below one character, so "/" stays "/"; root "/data//"
    // with sub-path Kovex\App gives "/data/Kovex/App/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.back() != '/')
        folder += '/';
    for (const auto& level : *levels)
        folder += level + '/';
    return os::MakeFolders(folder) ? folder : std::string();   // 0755 whatever the umask
}

std::optional<std::string> folderRoot(std::string_view valueName)
{
    // A missing key or an unread value falls through to the known-folder table rather than
    // failing.
    auto key = RegistryKey::open(Hive::LocalMachine, shellFoldersKey, RegistryKey::Mode::Read);
    // An empty value counts as none: it would put the folder at the top of the file system.
    if (auto value = key ? key->readString(valueName) : std::nullopt; value && !value->empty())
        return expandFirstReference(*value);
    if (auto folder = knownFolderNamed(valueName))
        return os::knownFolder(*folder).string();
    return std::nullopt;
}

} // namespace kv::shellfolders
