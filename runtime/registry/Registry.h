#pragma once
// File-backed registry hives standing in for the Windows registry. Key paths are written as the
// Windows ones ("\SOFTWARE\Kovex\Talvo\DEMO01/001"; a leading backslash is optional, "\" is the
// only separator). Key and value names ignore case and keep it; an absent value is not the same as
// an empty one. Each hive is a text file in REGEDIT4 style (see README.md); every write is a
// read-modify-write of the hive under an advisory lock, saved through a temporary file and a
// rename. A damaged hive is read as far as it goes and never loses the other values when written.
//
// Where the hives live: $KOVEX_ROOT/registry/{machine,classes}.reg and
// $KOVEX_ROOT/registry/user-<login>.reg when KOVEX_ROOT is set; otherwise /etc/kovex/{machine,classes}.reg
// and $XDG_CONFIG_HOME/kovex/user.reg (~/.config when unset).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class Hive { LocalMachine, CurrentUser, ClassesRoot };

enum class RegistryValueKind { None, String, ExpandString, Integer, Binary };

std::filesystem::path hivePath(Hive hive);

class RegistryKey {
public:
    enum class Mode { Read, ReadWrite, Create };   // Create opens, creating missing keys

    // Empty when the key is missing (Read, ReadWrite) or cannot be created (Create).
    static std::optional<RegistryKey> open(Hive hive, std::string_view path, Mode mode);
    static bool keyExists(Hive hive, std::string_view path);
    static bool deleteKey(Hive hive, std::string_view path);   // with its subkeys

    Hive hive() const { return hive_; }
    const std::string& path() const { return path_; }

    bool valueExists(std::string_view name) const;
    RegistryValueKind valueKind(std::string_view name) const;
    std::optional<std::string> readString(std::string_view name) const;   // String or ExpandString
    std::optional<std::uint32_t> readInteger(std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view name) const;
    std::vector<std::string> valueNames() const;
    std::vector<std::string> subkeyNames() const;
    bool hasSubkeys() const;

    // Writes throw kv::ERegistryException when the key was opened read-only or the hive cannot be
    // written. CR, LF and NUL in text values become blanks.
    void writeString(std::string_view name, std::string_view value);
    void writeExpandString(std::string_view name, std::string_view value);
    void writeInteger(std::string_view name, std::uint32_t value);
    void writeBinary(std::string_view name, const std::vector<std::uint8_t>& value);
    bool deleteValue(std::string_view name);
    // Reads a text value and deletes it in the same locked step, so that of several processes
    // taking the same value only one gets it. Nothing when it is absent or not text.
    std::optional<std::string> takeString(std::string_view name);

private:
    RegistryKey(Hive hive, std::string path, bool writable);
    Hive hive_;
    std::string path_;   // normalised: no leading or trailing "\"
    bool writable_;
};

} // namespace kv
