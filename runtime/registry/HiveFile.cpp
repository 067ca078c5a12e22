/*
 * Implements the in-memory hive tree: splitting a key path into names, finding, adding and
 * removing a Key's subkeys and values by case-insensitive name, and walking a HiveDocument from
 * its root along a path of names. Subkeys stay sorted because addSubkey inserts each one in order,
 * while values keep the order they were first written in. Lookups of both scan linearly with the
 * same case-insensitive test. HiveDocument's find, create and remove descend one name at a time
 * through Key::subkey and Key::addSubkey, so every path they take is a vector of names already
 * split.
 */
#include "runtime/registry/HiveFile.h"

#include "runtime/text/Text.h"

#include <algorithm>
#include <utility>

namespace kv::hive {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return text::equalsIgnoreCase(a, b);
}

template <class Keys>
auto findByName(Keys& keys, std::string_view name)
{
    return std::find_if(keys.begin(), keys.end(), [&](const auto& item) { return sameName(item.name, name); });
}

} // namespace

std::size_t characterCount(std::string_view text)
{
    // A UTF-8 continuation byte has the form 10xxxxxx, so counting only the other bytes counts
    // characters: a two-byte "é" counts as 1.
    return std::size_t(std::count_if(text.begin(), text.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::optional<std::vector<std::string>> splitKeyPath(std::string_view path)
{
    // At most one leading and one trailing backslash are dropped, so a path that starts with two
    // backslashes keeps an empty first name and is refused below.
    if (path.starts_with('\\'))
        path.remove_prefix(1);
    if (path.ends_with('\\'))
        path.remove_suffix(1);
    std::vector<std::string> names;
    // A path that was empty or a lone backslash names the root: an empty vector, not nothing.
    if (path.empty())
        return names;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find('\\', start);
        std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
        // The length is checked on the raw bytes before singleLine changes them. The depth test
        // fires when a 513th name is about to be added, so at most 512 names pass. Two backslashes
        // in a row give an empty name and refuse the whole path.
        if (name.empty() || characterCount(name) > kMaxKeyNameLength || names.size() == kMaxKeyDepth)
            return std::nullopt;
        names.push_back(text::singleLine(name));
        if (end == std::string_view::npos)
            return names;
        start = end + 1;
    }
}

const Key* Key::subkey(std::string_view name) const
{
    auto found = findByName(subkeys, name);
    return found == subkeys.end() ? nullptr : &*found;
}

Key* Key::subkey(std::string_view name)
{
    // Shares the const lookup; casting the constness away is sound because *this is not const in
    // this overload.
    return const_cast<Key*>(std::as_const(*this).subkey(name));
}

Key& Key::addSubkey(std::string_view name)
{
    // lower_bound needs subkeys already ordered by compareIgnoreCase, which holds while subkeys
    // are added only here. The place it finds is where a new key keeps that order.
    auto place = std::lower_bound(subkeys.begin(), subkeys.end(), name, [](const Key& key, std::string_view n) {
        return text::compareIgnoreCase(key.name, n) < 0;
    });
    // A name that differs only in case returns the existing key, which keeps its first spelling.
    if (place != subkeys.end() && sameName(place->name, name))
        return *place;
    Key key;
    key.name = std::string(name);
    return *subkeys.insert(place, std::move(key));
}

bool Key::removeSubkey(std::string_view name)
{
    auto found = findByName(subkeys, name);
    if (found == subkeys.end())
        return false;
    subkeys.erase(found);
    return true;
}

const Value* Key::value(std::string_view name) const
{
    auto found = findByName(values, name);
    return found == values.end() ? nullptr : &*found;
}

// A value written again keeps its place and the spelling of its name, as the registry does.
void Key::setValue(Value value)
{
    auto found = findByName(values, value.name);
    if (found == values.end()) {
        values.push_back(std::move(value));
        return;
    }
    // The stored name replaces the incoming one, so writing "Path" over "PATH" leaves the name
    // "PATH" at the same position.
    value.name = std::move(found->name);
    *found = std::move(value);
}

bool Key::removeValue(std::string_view name)
{
    auto found = findByName(values, name);
    if (found == values.end())
        return false;
    values.erase(found);
    return true;
}

const Key* HiveDocument::find(const std::vector<std::string>& path) const
{
    // An empty path yields the root itself.
    const Key* key = &root;
    for (const std::string& name : path) {
        key = key->subkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

Key* HiveDocument::find(const std::vector<std::string>& path)
{
    return const_cast<Key*>(std::as_const(*this).find(path));
}

Key& HiveDocument::create(const std::vector<std::string>& path)
{
    Key* key = &root;
    // Each step either finds the existing subkey or inserts it, so existing keys and their
    // contents are kept. The returned reference is valid only until the parent's subkeys vector
    // next changes.
    for (const std::string& name : path)
        key = &key->addSubkey(name);
    return *key;
}

bool HiveDocument::remove(const std::vector<std::string>& path)
{
    // The root has no parent to be removed from, so it is refused.
    if (path.empty())
        return false;
    Key* parent = find(std::vector<std::string>(path.begin(), path.end() - 1));
    // Erasing the key drops all of its subkeys and values with it.
    return parent && parent->removeSubkey(path.back());
}

} // namespace kv::hive
