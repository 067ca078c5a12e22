/*
 * Gives the ini file on disk the reads and writes of IniDocument by going through the shared-file
 * layer on each call. Every read loads and parses the whole file afresh, so two reads in a row may
 * see different versions. Every write goes through editIni, which parses the content found under
 * the lock, applies one document change and returns the serialized text. Reads strip one pair of
 * matching quotes, sectionValues included, while load hands back the document with quotes kept.
 */
#include "runtime/ini/IniFile.h"

#include "runtime/delphi/Delphi.h"
#include "runtime/ini/IniLine.h"
#include "runtime/ini/SharedFile.h"

#include <system_error>

namespace kv {

namespace {

// Applies one change to the document on disk under the lock; the file is left untouched when the
// change alters nothing.
template <class Change>
void editIni(const std::filesystem::path& path, Change change)
{
    files::editSharedFile(path, [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        // A missing file (nullopt) parses as an empty document, so the first write creates the
        // file holding just the new section and key.
        IniDocument doc = IniDocument::parse(current.value_or(std::string()));
        // Returning nullopt makes editSharedFile skip the temporary file and the rename; it also
        // skips them when the serialized text equals the current content.
        if (!change(doc))
            return std::nullopt;
        return doc.serialize();
    });
}

} // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

bool IniFile::exists() const
{
    std::error_code ec;
    // The error_code overload keeps a permission or path error from throwing; such a path, like a
    // directory, reports false.
    return std::filesystem::is_regular_file(path_, ec);
}

IniDocument IniFile::load() const
{
    auto content = files::readSharedFile(path_);
    // A missing or unreadable file gives an empty document, not an exception; a file over the size
    // cap is parsed from its truncated beginning.
    return content ? IniDocument::parse(content->bytes) : IniDocument();
}

void IniFile::save(const IniDocument& document) const
{
    std::string text = document.serialize();
    // The edit ignores the current content and always answers the same text, so a write made by
    // another process between load and save is replaced; identical text leaves the file untouched.
    files::editSharedFile(path_, [&](const std::optional<std::string>&) { return text; });
}

std::vector<std::string> IniFile::sections() const
{
    return load().sections();
}

std::vector<std::string> IniFile::keys(std::string_view section) const
{
    return load().keys(section);
}

std::vector<std::pair<std::string, std::string>> IniFile::sectionValues(std::string_view section) const
{
    auto values = load().sectionValues(section);
    for (auto& value : values)
        value.second = ini::stripQuotes(value.second);
    return values;
}

bool IniFile::sectionExists(std::string_view section) const
{
    return load().sectionExists(section);
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const
{
    return load().valueExists(section, key);
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const
{
    auto value = load().value(section, key);
    return value ? ini::stripQuotes(*value) : std::string(def);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const
{
    auto value = load().value(section, key);
    // The default applies both when the key is missing and when StrToIntDef rejects the text:
    // "\"12\"" strips to 12, while "12abc" gives def.
    return value ? StrToIntDef(ini::stripQuotes(*value), def) : def;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const
{
    // Any nonzero integer reads as true; text that is not a number falls back to def, so "abc"
    // with def true reads true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    editIni(path_, [&](IniDocument& doc) {
        doc.writeString(section, key, value);
        // Always true, yet an unchanged value still costs no rewrite, because editSharedFile
        // compares the serialized text with the current content.
        return true;
    });
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

// Nothing to delete leaves the file (and its folder) untouched, without taking the lock.
void IniFile::deleteKey(std::string_view section, std::string_view key)
{
    // The unlocked pre-check means a missing file or folder never gets a lock file created beside
    // it.
    if (!valueExists(section, key))
        return;
    editIni(path_, [&](IniDocument& doc) {
        // Checked again under the lock because another writer may have removed the key since the
        // pre-check.
        if (!doc.valueExists(section, key))
            return false;
        doc.deleteKey(section, key);
        return true;
    });
}

void IniFile::eraseSection(std::string_view section)
{
    if (!sectionExists(section))
        return;
    editIni(path_, [&](IniDocument& doc) {
        if (!doc.sectionExists(section))
            return false;
        doc.eraseSection(section);
        return true;
    });
}

} // namespace kv
