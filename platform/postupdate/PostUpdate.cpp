/*
 * Runs post-update chores at most once per installation key and version. A task is skipped when
 * its mark, a boolean in the user's install key, is set, and the mark is written only after the
 * work ends. DeleteObsoleteFilesOnce reads the Files and Folders sections of FilesToDelete.ini in
 * the system folder, deletes the listed masks and removes the listed folders, all confined below
 * that folder. ConvertShortcutsOnce rewrites .desktop entries whose target file name is in the
 * installation's shortcut table. Kind 1 and Kind 0 pick two registry collections; any other kind
 * has no mark key and no folder.
 */
#include "platform/postupdate/PostUpdate.h"

#include "platform/app/ShellLink.h"
#include "platform/files/FileUtils.h"
#include "platform/log/TLogFile.h"
#include "platform/settings/InstallKeys.h"
#include "platform/settings/TKvRegistry.h"
#include "platform/settings/TSectionStringList.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/text/Text.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kv {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view obsoleteListName = "FilesToDelete.ini";

// Task "T" with Version "8.2" gives "Mark_T_8.2", so a new version finds no mark and runs the task
// again.
std::string markName(const std::string& Version, std::string_view Task)
{
    return "Mark_" + std::string(Task) + "_" + Version;
}

// The user's key that carries the marks; none for an ERP key the collection does not list.
TCustomHKEY* markKey(int Kind, const std::string& Key)
{
    if (Kind == 1)
        return KvRegistry().CurrentUserTalvo().GetInstall(Key);
    if (Kind == 0)
        return KvRegistry().CurrentUserBrumo().GetInstall(Key);
    return nullptr;
}

void logRefused(std::string_view line, std::string_view why)
{
    LogFile().WriteLog(ltError, "DeleteObsoleteFiles: línea rechazada (" + std::string(why) + "): " +
                                    text::singleLine(line));
}

// A line of the obsolete list as a path below `folder`: relative, without "." or ".." levels and
// not through a symbolic link (an update must not reach outside the system folder).
std::optional<fs::path> confinedPath(const fs::path& folder, std::string_view line, bool lastMayBeMask)
{
    // Backslashes become slashes so Windows-style lines split into levels: "bin\old.dll" reads as
    // "bin/old.dll".
    std::string written(line);
    for (char& c : written)
        if (c == '\\')
            c = '/';
    const fs::path relative(written);
    // A colon anywhere is refused, in a drive such as "C:/x" and equally in a plain name such as
    // "a:b".
    if (relative.is_absolute() || relative.has_root_name() || written.find(':') != std::string::npos) {
        logRefused(line, "ruta absoluta");
        return std::nullopt;
    }
    fs::path current = folder;
    for (auto it = relative.begin(); it != relative.end(); ++it) {
        const std::string level = it->string();
        // ".." is refused at any level, even in "a/../b", which would stay inside the folder.
        if (level == "..") {
            logRefused(line, "sale de la carpeta del sistema");
            return std::nullopt;
        }
        // An empty level comes from a trailing slash, as in "old/".
        if (level.empty() || level == ".")
            continue;
        current /= level;
        const bool last = std::next(it) == relative.end();
        std::error_code ec;
        // Each level is checked as it is joined, so a link part-way down is caught. A mask's last
        // level such as "*.dll" names no file and is not checked. A level that does not exist
        // reports no link and passes.
        if (!(last && lastMayBeMask) && fs::is_symlink(current, ec)) {
            logRefused(line, "enlace simbólico");
            return std::nullopt;
        }
    }
    return current;
}

// Blank lines are skipped. The first refused line, or a false from DeleteFilesByMask, stops the
// loop, so later lines wait for a retry.
bool deleteListedFiles(const fs::path& folder, const std::vector<std::string>& lines)
{
    for (const auto& line : lines) {
        if (text::trim(line).empty())
            continue;
        const auto mask = confinedPath(folder, line, true);
        if (!mask || !DeleteFilesByMask(mask->string()))
            return false;
    }
    return true;
}

// A folder that is already gone counts as removed: the update only wants it not to be there.
bool removeListedFolders(const fs::path& folder, const std::vector<std::string>& lines)
{
    for (const auto& line : lines) {
        if (text::trim(line).empty())
            continue;
        const auto target = confinedPath(folder, line, false);
        // rmdir removes only an empty folder, so a folder that still holds files makes the whole
        // task fail and keeps it unmarked.
        if (!target || (::rmdir(target->c_str()) != 0 && errno != ENOENT))
            return false;
    }
    return true;
}

// An unknown key or kind gives an empty folder, and DeleteObsoleteFilesOnce then does nothing.
std::string systemFolder(int Kind, const std::string& Key)
{
    if (Kind == 1)
        return PlatformSystemFolder(Key);
    if (Kind == 0)
        if (THKEY_BrumoConfig* erp = KvRegistry().LocalMachineBrumo().GetInstall(Key))
            return erp->Values(23);
    return {};
}

std::string fileNameOf(std::string_view target)
{
    // Both separators count: "C:\prog\old.exe" and "/opt/prog/old.exe" both give "old.exe".
    const std::size_t slash = target.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? target : target.substr(slash + 1));
}

bool isDesktopEntry(const fs::path& file)
{
    const std::string name = file.filename().string();
    // Needs more than eight characters, so a file named just ".desktop" is left alone. The suffix
    // match ignores case.
    return name.size() > 8 && text::asciiEqualsIgnoreCase(std::string_view(name).substr(name.size() - 8), ".desktop");
}

} // namespace

std::string PlatformSystemFolder(const std::string& Key)
{
    return sysinfo::TKvSysInfoGateWay::SysClientNewInstance(Key)->SystemDir();
}

bool IsTaskMarked(int Kind, const std::string& Key, const std::string& Version, std::string_view Task)
{
    TCustomHKEY* key = markKey(Kind, Key);
    return key && key->ReadBool(markName(Version, Task), false);
}

void SetTaskMark(int Kind, const std::string& Key, const std::string& Version, std::string_view Task)
{
    if (TCustomHKEY* key = markKey(Kind, Key))
        key->WriteBool(markName(Version, Task), true);
}

void ConvertShortcutsOnce(const std::string& Key, const std::string& Version, const std::vector<std::string>& Folders)
{
    // The shortcut task is always marked under Kind 1.
    if (IsTaskMarked(1, Key, Version, TaskConvertShortcuts))
        return;
    const ShortcutTable table = InstallationShortcutTable(Key);
    for (const auto& folder : Folders)
        ConvertShortcuts(folder, table);
    SetTaskMark(1, Key, Version, TaskConvertShortcuts);
}

void DeleteObsoleteFilesOnce(int Kind, const std::string& Key, const std::string& Version)
{
    if (IsTaskMarked(Kind, Key, Version, TaskFilesDeleted))
        return;
    const std::string folder = systemFolder(Kind, Key);
    std::error_code ec;
    // Without the list file nothing is marked, so the check runs again on the next start.
    if (folder.empty() || !fs::is_regular_file(fs::path(folder) / obsoleteListName, ec))
        return;
    TSectionStringList list;
    list.LoadFromFile(fs::path(folder) / obsoleteListName);
    std::vector<std::string> files;
    std::vector<std::string> folders;
    list.ReadSection("Files", files);
    list.ReadSection("Folders", folders);
    // Files go before folders so that emptied folders can be removed. If the files fail, folders
    // are not tried and nothing is marked.
    if (deleteListedFiles(folder, files) && removeListedFolders(folder, folders))
        SetTaskMark(Kind, Key, Version, TaskFilesDeleted);
}

bool ConvertShortcuts(const std::string& Folder, const ShortcutTable& Table)
{
    try {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(Folder))
            if (isDesktopEntry(entry.path()) && entry.is_regular_file())
                entries.push_back(entry.path());
        // Sorting fixes the order in which entries are rewritten, whatever order the directory
        // yields.
        std::sort(entries.begin(), entries.end());
        for (const auto& file : entries) {
            // An entry that is no link to a program is none of ours to convert.
            std::optional<ShellLink> link = ReadShellLink(file);
            std::string newName;
            int number = 0;
            if (!link || !LookupShortcutTarget(Table, fileNameOf(link->target), newName, number))
                continue;
            const std::size_t slash = link->target.find_last_of("/\\");
            // The directory and its trailing separator are kept: "/opt/a/old" with new name "new"
            // becomes "/opt/a/new". A target with no separator becomes just the new name.
            link->target = (slash == std::string::npos ? std::string() : link->target.substr(0, slash + 1)) + newName;
            // The table's number goes into the fifth quoted argument. If there are fewer than
            // five, the arguments stay as they were.
            link->arguments = ReplaceQuotedField(link->arguments, std::to_string(number), 5);
            WriteShellLink(file, *link);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool LookupShortcutTarget(const ShortcutTable& Table, std::string_view FileName, std::string& NewName, int& Number)
{
    // Rows are compared without case and the first match wins.
    for (const auto& row : Table.Rows())
        if (text::equalsIgnoreCase(row.oldName, FileName)) {
            NewName = row.newName;
            Number = row.number;
            return true;
        }
    return false;
}

// Fields are pairs of quotes counted from the left, and Start and End are the quotes' own
// positions. In `a "x" "yz"` with N 2, Start is 6 and End is 9. An N of zero or less finds
// nothing.
bool FindQuotedField(std::string_view Text, int N, std::size_t& Start, std::size_t& End)
{
    std::size_t from = 0;
    for (int field = 1; field <= N; ++field) {
        const std::size_t open = Text.find('"', from);
        if (open == std::string_view::npos)
            return false;
        const std::size_t close = Text.find('"', open + 1);
        if (close == std::string_view::npos)
            return false;
        if (field == N) {
            Start = open;
            End = close;
            return true;
        }
        from = close + 1;
    }
    return false;
}

std::string ReplaceQuotedField(std::string_view Text, std::string_view Value, int N)
{
    std::size_t start = 0;
    std::size_t end = 0;
    if (!FindQuotedField(Text, N, start, end))
        return std::string(Text);
    // The quotes are kept and only their content is replaced: `a "x" "yz"` with value 5 and N 2
    // gives `a "x" "5"`.
    return std::string(Text.substr(0, start + 1)) + std::string(Value) + std::string(Text.substr(end));
}

} // namespace kv
