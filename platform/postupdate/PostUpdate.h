#pragma once
// The one-time tasks the launcher runs after an update, once per installation and version: the
// user's shortcuts that still start a program file of the older naming are retargeted to the
// current program file, and the files and folders the update lists as obsolete are deleted. A task
// that is done leaves a mark ("Mark_" + task + "_" + version, a Boolean) in the user's key of the
// installation, so it never runs again for that version.
//
// Kind 1 is the platform's key of the installation, kind 0 the ERP's; any other kind is never
// marked and gets no mark. A platform installation's system folder is the one its client record
// of the system-information service names (installations are registered there, not in the
// machine hive); an ERP installation's is that of its machine key.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr std::string_view TaskConvertShortcuts = "ConvertShortcuts";
inline constexpr std::string_view TaskFilesDeleted = "FilesDeleted";

// `SystemDir` of the installation's client record; the service's failure (an unknown installation)
// raises kv::Exception with its message.
std::string PlatformSystemFolder(const std::string& Key);

// Reads the mark with the default false, which is written when the value is absent. An ERP key the
// ERP collection does not list counts as not marked.
bool IsTaskMarked(int Kind, const std::string& Key, const std::string& Version, std::string_view Task);
// Writes the mark as true, creating the key. An ERP key the collection does not list gets no mark.
void SetTaskMark(int Kind, const std::string& Key, const std::string& Version, std::string_view Task);

// The shortcut task (platform key) over the given folders, in order, with the installation's
// shortcut table; their results are ignored and the mark is set afterwards.
void ConvertShortcutsOnce(const std::string& Key, const std::string& Version, const std::vector<std::string>& Folders);

// The file task: the lines of "FilesToDelete.ini" in the installation's system folder, [Files]
// masks first, then [Folders], stopping at the first failure. Marked only when every line was done
// (also when both sections are empty); nothing is done and nothing marked when the ini is missing.
// Lines are confined to the system folder: an absolute path, a ".." level or a path through a
// symbolic link is refused (logged) and counts as a failure. Errors of the system folder's lookup
// (an installation the service does not know, an ERP key without its system folder) propagate.
void DeleteObsoleteFilesOnce(int Kind, const std::string& Key, const std::string& Version);

// The shortcut table: (old program file name, new program file name, process number) rows, read
// from a tab-separated file in the installation's system folder. A row is kept only within the
// table's limits (old name 10 to 40 characters, new name 13 to 17 ending ".exe", numbers distinct
// from 1004 to 2290); a bad row is logged and skipped. A missing file is an empty table.
struct ShortcutTarget {
    std::string oldName;
    std::string newName;
    int number = 0;
};

class ShortcutTable {
public:
    ShortcutTable() = default;
    static ShortcutTable Load(const std::filesystem::path& file);
    // Checks each row as Load does.
    static ShortcutTable FromRows(const std::vector<ShortcutTarget>& rows);

    const std::vector<ShortcutTarget>& Rows() const { return rows_; }

private:
    bool add(const ShortcutTarget& row, std::string& why);
    std::vector<ShortcutTarget> rows_;
};

// The table's file in a system folder: one row per line, old name TAB new name TAB number.
inline constexpr std::string_view ShortcutTableFileName = "ShortcutTargets.tsv";
// The table of the installation Key: ShortcutTableFileName in its platform system folder.
ShortcutTable InstallationShortcutTable(const std::string& Key);

// Retargets the ".desktop" shortcuts of one folder whose target's file name is an old program
// file of the table: the target keeps its folder and takes the new name, and the fifth quoted
// field of the arguments becomes the process number. True when the whole folder was done; the
// first error ends the folder with false.
bool ConvertShortcuts(const std::string& Folder, const ShortcutTable& Table);

// The first row of the table whose old name equals FileName ignoring case.
bool LookupShortcutTarget(const ShortcutTable& Table, std::string_view FileName, std::string& NewName, int& Number);

// The N-th field between double quotes: Start and End are the positions (from 0) of its opening and
// closing quotes. False when there are fewer than N fields or the last one is not closed.
bool FindQuotedField(std::string_view Text, int N, std::size_t& Start, std::size_t& End);
// Text with the N-th quoted field's content replaced by Value; Text itself when there is no such field.
std::string ReplaceQuotedField(std::string_view Text, std::string_view Value, int N);

} // namespace kv
