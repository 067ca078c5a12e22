/*
 * Implements RegistryKey on top of the hive store. Each key holds only its hive, its normalised
 * path and whether it may write, and every call either reads a fresh snapshot or runs one update
 * of the whole hive file. open normalises the path once through splitKeyPath and joinNames, and
 * later calls split path_ again with namesOf. Checks against a snapshot come first, so a missing
 * key or value needs no lock. Each update then repeats the check on the document read under the
 * lock, because another process may have changed the file in between.
 */
#include "runtime/registry/Registry.h"

#include "runtime/core/Exceptions.h"
#include "runtime/registry/HiveStore.h"
#include "runtime/text/Text.h"

#include <algorithm>

namespace kv {

namespace {

// The names of a normalised path (always readable: it came out of splitKeyPath).
std::vector<std::string> namesOf(const std::string& path)
{
    // Should splitting ever fail, the empty vector would address the hive's root.
    return hive::splitKeyPath(path).value_or(std::vector<std::string>());
}

std::string joinNames(const std::vector<std::string>& names)
{
    std::string path;
    for (const std::string& name : names) {
        if (!path.empty())
            path += '\\';
        path += name;
    }
    return path;
}

// A value name can never add a line to the hive either.
std::string valueName(std::string_view name)
{
    return text::singleLine(name);
}

[[noreturn]] void failSetData(std::string_view name, std::string_view why)
{
    throw ERegistryException("Failed to set data for '" + std::string(name) + "': " + std::string(why));
}

} // namespace

RegistryKey::RegistryKey(Hive hive, std::string path, bool writable)
    : hive_(hive), path_(std::move(path)), writable_(writable)
{
}

std::optional<RegistryKey> RegistryKey::open(Hive hive, std::string_view path, Mode mode)
{
    auto names = hive::splitKeyPath(path);
    if (!names)
        return std::nullopt;
    // Any mode but Read makes the key writable. The stored path is the names joined again, so
    // "\SOFTWARE\Kovex\" is kept as "SOFTWARE\Kovex".
    RegistryKey key(hive, joinNames(*names), mode != Mode::Read);
    if (hive::snapshot(hive)->find(*names))
        return key;
    if (mode != Mode::Create)
        return std::nullopt;
    try {
        // The lambda answers true only when the key is still missing under the lock, so a key
        // created meanwhile by another process causes no rewrite.
        hive::update(hive, [&](hive::HiveDocument& doc) {
            bool missing = !doc.find(*names);
            doc.create(*names);
            return missing;
        });
    } catch (const Exception&) {
        return std::nullopt;
    }
    return key;
}

bool RegistryKey::keyExists(Hive hive, std::string_view path)
{
    auto names = hive::splitKeyPath(path);
    // An unreadable path answers false rather than throwing.
    return names && hive::snapshot(hive)->find(*names);
}

// Like the registry's own call, failure answers false: the key is missing, is the root, or the
// hive cannot be written.
bool RegistryKey::deleteKey(Hive hive, std::string_view path)
{
    auto names = hive::splitKeyPath(path);
    // The snapshot check spares the locked rewrite when there is nothing to delete. Empty names,
    // the root, are refused.
    if (!names || names->empty() || !hive::snapshot(hive)->find(*names))
        return false;
    bool removed = false;
    try {
        // removed records the answer found under the lock. A key deleted meanwhile by another
        // process makes it false, and the lambda's false skips the write.
        hive::update(hive, [&](hive::HiveDocument& doc) { return removed = doc.remove(*names); });
    } catch (const Exception&) {
        return false;
    }
    return removed;
}

namespace {

// The value as the hive holds it now; nothing when the key or the value is missing.
std::optional<hive::Value> currentValue(Hive hive, const std::string& path, std::string_view name)
{
    auto doc = hive::snapshot(hive);
    const hive::Key* key = doc->find(namesOf(path));
    const hive::Value* value = key ? key->value(valueName(name)) : nullptr;
    // The value is copied out of the snapshot, so callers may move its members away.
    return value ? std::optional<hive::Value>(*value) : std::nullopt;
}

} // namespace

bool RegistryKey::valueExists(std::string_view name) const
{
    return currentValue(hive_, path_, name).has_value();
}

RegistryValueKind RegistryKey::valueKind(std::string_view name) const
{
    auto value = currentValue(hive_, path_, name);
    // A missing key or value answers None.
    return value ? value->kind : RegistryValueKind::None;
}

std::optional<std::string> RegistryKey::readString(std::string_view name) const
{
    auto value = currentValue(hive_, path_, name);
    // An ExpandString is returned as its stored text, with nothing expanded.
    if (!value || (value->kind != RegistryValueKind::String && value->kind != RegistryValueKind::ExpandString))
        return std::nullopt;
    return std::move(value->text);
}

std::optional<std::uint32_t> RegistryKey::readInteger(std::string_view name) const
{
    auto value = currentValue(hive_, path_, name);
    if (!value || value->kind != RegistryValueKind::Integer)
        return std::nullopt;
    return value->number;
}

std::optional<std::vector<std::uint8_t>> RegistryKey::readBinary(std::string_view name) const
{
    auto value = currentValue(hive_, path_, name);
    if (!value || value->kind != RegistryValueKind::Binary)
        return std::nullopt;
    return std::move(value->bytes);
}

std::vector<std::string> RegistryKey::valueNames() const
{
    std::vector<std::string> names;
    auto doc = hive::snapshot(hive_);
    // Names come in the order the values were first written, and the default value appears as an
    // empty name.
    if (const hive::Key* key = doc->find(namesOf(path_)))
        for (const hive::Value& value : key->values)
            names.push_back(value.name);
    return names;
}

std::vector<std::string> RegistryKey::subkeyNames() const
{
    std::vector<std::string> names;
    auto doc = hive::snapshot(hive_);
    // Subkeys come out sorted ignoring case, the order Key keeps them in.
    if (const hive::Key* key = doc->find(namesOf(path_)))
        for (const hive::Key& subkey : key->subkeys)
            names.push_back(subkey.name);
    return names;
}

bool RegistryKey::hasSubkeys() const
{
    auto doc = hive::snapshot(hive_);
    const hive::Key* key = doc->find(namesOf(path_));
    return key && !key->subkeys.empty();
}

namespace {

void setValue(Hive hive, const std::string& path, bool writable, hive::Value value)
{
    if (!writable)
        failSetData(value.name, "the key is open for reading only");
    // The limit counts characters, not bytes. The message shows only the first 64 bytes of the
    // name.
    if (hive::characterCount(value.name) > hive::kMaxValueNameLength)
        failSetData(value.name.substr(0, 64) + "...", "the name is too long");
    hive::update(hive, [&](hive::HiveDocument& doc) {
        hive::Key* key = doc.find(namesOf(path));
        // The key may have been deleted since it was opened. Throwing here passes through update
        // and leaves the hive as it was.
        if (!key)
            failSetData(value.name, "the key " + path + " no longer exists");
        key->setValue(std::move(value));
        return true;
    });
}

} // namespace

void RegistryKey::writeString(std::string_view name, std::string_view value)
{
    // The text goes through singleLine like the name, so no value can add a line to the hive file.
    setValue(hive_, path_, writable_, {valueName(name), RegistryValueKind::String, text::singleLine(value), 0, {}});
}

void RegistryKey::writeExpandString(std::string_view name, std::string_view value)
{
    setValue(hive_, path_, writable_,
             {valueName(name), RegistryValueKind::ExpandString, text::singleLine(value), 0, {}});
}

void RegistryKey::writeInteger(std::string_view name, std::uint32_t value)
{
    setValue(hive_, path_, writable_, {valueName(name), RegistryValueKind::Integer, {}, value, {}});
}

void RegistryKey::writeBinary(std::string_view name, const std::vector<std::uint8_t>& value)
{
    setValue(hive_, path_, writable_, {valueName(name), RegistryValueKind::Binary, {}, 0, value});
}

bool RegistryKey::deleteValue(std::string_view name)
{
    // A read-only key throws even when the value is missing.
    const std::string wanted = valueName(name);
    if (!writable_)
        failSetData(wanted, "the key is open for reading only");
    if (!valueExists(wanted))
        return false;
    bool removed = false;
    hive::update(hive_, [&](hive::HiveDocument& doc) {
        hive::Key* key = doc.find(namesOf(path_));
        // Answers false, which skips the write, when the key or value is already gone under the
        // lock.
        return removed = key && key->removeValue(wanted);
    });
    return removed;
}

std::optional<std::string> RegistryKey::takeString(std::string_view name)
{
    const std::string wanted = valueName(name);
    if (!writable_)
        failSetData(wanted, "the key is open for reading only");
    if (!valueExists(wanted))
        return std::nullopt;   // nothing to take: no need to lock the hive
    std::optional<std::string> taken;
    hive::update(hive_, [&](hive::HiveDocument& doc) {
        hive::Key* key = doc.find(namesOf(path_));
        const hive::Value* value = key ? key->value(wanted) : nullptr;
        // A value that is not text is left in place and nothing is written; taken then stays
        // empty.
        if (!value || (value->kind != RegistryValueKind::String && value->kind != RegistryValueKind::ExpandString))
            return false;
        taken = value->text;
        // Reading the text and removing the value happen in one locked update, so two callers
        // taking the same value never both receive it.
        return key->removeValue(wanted);
    });
    return taken;
}

} // namespace kv
