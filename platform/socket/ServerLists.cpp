/*
 * Answers a peer's requests for class lists by reading class registrations under the ClassesRoot
 * hive. classKeys enumerates the subkeys of CLSID, isDataBroker filters them by which subkeys are
 * present and by the optional check value, and the public functions turn the matches into program
 * ids, class ids or a variant array. Each lookup opens its keys afresh, and a key that cannot be
 * opened counts as absent.
 */
#include "platform/socket/ServerLists.h"

#include "runtime/registry/Registry.h"

namespace kv {

namespace {

using Mode = RegistryKey::Mode;

bool hasSubkey(const std::string& path, std::string_view name)
{
    return RegistryKey::keyExists(Hive::ClassesRoot, path + "\\" + std::string(name));
}

std::optional<std::string> defaultValue(const std::string& path)
{
    auto key = RegistryKey::open(Hive::ClassesRoot, path, Mode::Read);
    // A key that cannot be opened gives no value, the same as a missing value; the empty name
    // reads the key's default value.
    return key ? key->readString("") : std::nullopt;
}

std::vector<std::string> classKeys()
{
    auto root = RegistryKey::open(Hive::ClassesRoot, "CLSID", Mode::Read);
    // Without a CLSID key the list is empty, so every lister returns nothing.
    return root ? root->subkeyNames() : std::vector<std::string>{};
}

bool isDataBroker(const std::string& path, std::string_view checkValue)
{
    // With check value "X", CLSID\{c}\X must have the default value "1"; an absent value compares
    // unequal and rejects the class. An empty check value skips this test.
    if (!checkValue.empty() && defaultValue(path + "\\" + std::string(checkValue)) != "1") return false;
    if (hasSubkey(path, "Control")) return false;
    for (std::string_view needed : {"ProgID", "TypeLib", "Version", "Borland DataBroker"})
        if (!hasSubkey(path, needed)) return false;
    return true;
}

} // namespace

std::vector<std::string> ListDataBrokers(std::string_view checkValue)
{
    std::vector<std::string> names;
    for (const std::string& clsid : classKeys()) {
        const std::string path = "CLSID\\" + clsid;
        if (!isDataBroker(path, checkValue)) continue;
        // A broker that passes the filter but whose ProgID default value is absent or empty is
        // left out.
        if (auto progId = defaultValue(path + "\\ProgID"); progId && !progId->empty()) names.push_back(*progId);
    }
    return names;
}

std::vector<Guid> ClassesOfCategory(const Guid& category)
{
    std::vector<Guid> classes;
    for (const std::string& name : classKeys()) {
        // Subkey names that do not parse as a class id are skipped.
        const auto clsid = Guid::tryParse(name);
        if (clsid && hasSubkey("CLSID\\" + name, "Implemented Categories\\" + category.toString()))
            classes.push_back(*clsid);
    }
    return classes;
}

std::optional<std::string> ProgIdOfClass(const Guid& clsid)
{
    auto progId = defaultValue("CLSID\\" + clsid.toString() + "\\ProgID");
    if (progId && progId->empty()) progId.reset();
    return progId;
}

Variant ListToVariant(const std::vector<std::string>& names)
{
    if (names.empty()) return Variant::null();
    // For 3 names the bounds are 0..2; the empty case returned Null above, so the upper bound is
    // never -1.
    SafeArray list(VT_BSTR, {ArrayBound{0, static_cast<std::int32_t>(names.size()) - 1}});
    for (std::size_t i = 0; i < names.size(); ++i) list.putFlat(i, Variant(names[i]));
    return Variant(std::move(list));
}

} // namespace kv
