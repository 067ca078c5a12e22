#pragma once
// Ini files with the semantics of the Windows profile functions: section and key names ignore case
// (and keep it), the order of sections and keys is kept, there is no escaping, lines end in CR LF,
// integers that are missing or not numeric read as the default. Never QSettings.
//
// Two faces:
//  - IniDocument: an ini text held in memory (what a program parses once and walks); values come
//    back as written, blanks around names and values trimmed, quotes kept.
//  - IniFile: the file on disk. Every read sees the file as it is now; every write is a
//    read-modify-write under an advisory lock (flock on "<file>.lock" beside it), saved through a
//    temporary file, fsync and a rename, so a reader never sees half a file and no other value is
//    lost. Reads strip one pair of matching quotes around a value, as the profile functions do.
// Reads go to the first section of a name and the first line of a key; writes change that line
// (or append the key after the section's last filled line, or the section at the end).
//
// A malformed file is read as far as it goes: lines that are neither a section, a key nor a
// comment are kept verbatim and written back untouched.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

class IniDocument {
public:
    IniDocument() = default;
    static IniDocument parse(std::string_view content);   // CR LF or LF; leading UTF-8 BOMs dropped
    std::string serialize() const;                         // CR LF line ends

    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;
    // The section's entries as (name, value) in file order; lines without "=" give (line, "").
    std::vector<std::pair<std::string, std::string>> sectionValues(std::string_view section) const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal, or hexadecimal with "$" or "0x" as Delphi's StrToIntDef; otherwise `def`.
    int readInteger(std::string_view section, std::string_view key, int def) const;
    bool readBool(std::string_view section, std::string_view key, bool def) const;  // integer <> 0

    // Adds the section at the end and the key at the end of its section when missing.
    // CR, LF and NUL in names and values become blanks.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void deleteKey(std::string_view section, std::string_view key);
    void eraseSection(std::string_view section);

private:
    struct Section {
        std::string name;
        std::string header;               // the "[name]" line as it stands in the text
        std::vector<std::string> lines;   // raw lines of the section, in order
    };
    std::vector<std::string> preamble_;   // lines before the first section
    std::vector<Section> sections_;
    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
};

class IniFile {
public:
    explicit IniFile(std::filesystem::path path);
    const std::filesystem::path& path() const { return path_; }
    bool exists() const;

    IniDocument load() const;        // empty document when the file is missing or unreadable
    // Replaces the whole file atomically (temporary file + rename). Throws kv::EFCreateError.
    void save(const IniDocument& document) const;

    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;
    std::vector<std::pair<std::string, std::string>> sectionValues(std::string_view section) const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    std::string readString(std::string_view section, std::string_view key, std::string_view def) const;
    int readInteger(std::string_view section, std::string_view key, int def) const;
    bool readBool(std::string_view section, std::string_view key, bool def) const;

    // Read-modify-write under the file lock; the folder must exist. Throws kv::EFCreateError.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);   // "1" / "0"
    void deleteKey(std::string_view section, std::string_view key);
    void eraseSection(std::string_view section);

private:
    std::filesystem::path path_;
};

} // namespace kv
