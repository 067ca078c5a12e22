/*
 * Builds key paths with a trailing backslash and reads or writes values by opening a registry
 * accessor for each call. Reads swallow registry errors and fall back to their default, writing it
 * back when the value is absent, while WriteBool reports failure.
 */
#include "platform/settings/TCustomHKEY.h"

#include "runtime/core/Exceptions.h"

namespace kv {

namespace {

// "A" becomes "A\", while "A\" is kept as it is.
std::string withTrailingBackslash(std::string_view path)
{
    std::string result(path);
    if (!result.ends_with('\\'))
        result += '\\';
    return result;
}

} // namespace

TCustomHKEY::TCustomHKEY(Hive RootKey, std::string_view Path) : rootKey_(RootKey)
{
    if (Path.empty())
        throw Exception("Root inválido");
    rootPath_ = withTrailingBackslash(Path);
    // Subclasses replace this through setKeyPath.
    keyPath_ = rootPath_;
}

std::string TCustomHKEY::ReadString(std::string_view Name, std::string_view Default) const
{
    std::string result;
    try {
        if (auto key = RegistryKey::open(rootKey_, keyPath_, RegistryKey::Mode::Read))
            result = key->readString(Name).value_or(std::string());
        // An empty Default returns at once, so such a read never writes.
        if (!result.empty() || Default.empty())
            return result;
        result = std::string(Default);
        // Only an absent value gets Default written; a value that exists but is empty stays empty.
        if (auto key = RegistryKey::open(rootKey_, keyPath_, RegistryKey::Mode::Create); key && !key->valueExists(Name))
            key->writeString(Name, Default);
    } catch (const std::exception&) {
        // A hive that cannot be read or written leaves the answer as it stands.
    }
    return result;
}

bool TCustomHKEY::ReadBool(std::string_view Name, bool Default) const
{
    try {
        auto key = RegistryKey::open(rootKey_, keyPath_, RegistryKey::Mode::Read);
        if (!key)
            return Default;
        if (key->valueExists(Name)) {
            auto value = key->readInteger(Name);
            // A value of another kind answers Default without overwriting it.
            return value ? *value != 0 : Default;
        }
        // ReadWrite does not create the key, which the read above already found.
        if (auto writable = RegistryKey::open(rootKey_, keyPath_, RegistryKey::Mode::ReadWrite))
            writable->writeInteger(Name, Default ? 1 : 0);
    } catch (const std::exception&) {
    }
    return Default;
}

// Unlike the reads, failure here throws instead of falling back.
void TCustomHKEY::WriteBool(std::string_view Name, bool Value) const
{
    auto key = RegistryKey::open(rootKey_, keyPath_, RegistryKey::Mode::Create);
    if (!key)
        throw ERegistryException("No se puede crear la llave " + keyPath_);
    key->writeInteger(Name, Value ? 1 : 0);
}

std::vector<std::string> TCustomHKEY::GetKeyNames() const
{
    try {
        if (auto key = RegistryKey::open(rootKey_, keyPath_, RegistryKey::Mode::Read))
            return key->subkeyNames();
    } catch (const std::exception&) {
    }
    return {};
}

THKEY_CustomInstall::THKEY_CustomInstall(Hive RootKey, std::string_view Key, std::string_view RootPath)
    : TCustomHKEY(RootKey, RootPath), key_(Key)
{
    // RootPath already ends with a backslash, so RootPath "\Software\Kovex\Talvo\" and Key
    // "DEMO01" give "\Software\Kovex\Talvo\DEMO01\".
    setKeyPath(this->RootPath() + key_ + '\\');
}

} // namespace kv
