#pragma once
// One registry hive in memory and its text form (private to runtime/registry; README.md describes
// the format). Parsing never fails: what cannot be read is kept verbatim with the key it was found
// under and written back in the same place, so a damaged hive loses nothing when it is rewritten.

#include "runtime/registry/Registry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::hive {

// The limits of the Windows registry; a name or path beyond them is refused, never cut.
inline constexpr std::size_t kMaxKeyNameLength = 255;       // characters
inline constexpr std::size_t kMaxValueNameLength = 16383;   // characters
inline constexpr std::size_t kMaxKeyDepth = 512;

struct Value {
    std::string name;                                  // empty: the key's default value
    RegistryValueKind kind = RegistryValueKind::String;
    std::string text;                                  // String and ExpandString
    std::uint32_t number = 0;                          // Integer
    std::vector<std::uint8_t> bytes;                   // Binary
};

struct Key {
    std::string name;
    std::vector<Value> values;              // in the order they were first written
    std::vector<Key> subkeys;               // sorted ignoring case, as the registry lists them
    std::vector<std::string> keptLines;     // lines of this key's block that could not be read

    const Key* subkey(std::string_view name) const;
    Key* subkey(std::string_view name);
    Key& addSubkey(std::string_view name);  // the existing key of that name, or a new one
    bool removeSubkey(std::string_view name);

    const Value* value(std::string_view name) const;
    void setValue(Value value);             // replaces the value of that name or appends it
    bool removeValue(std::string_view name);
};

struct HiveDocument {
    Key root;
    std::vector<std::string> preamble;      // unreadable lines before the first key

    const Key* find(const std::vector<std::string>& path) const;
    Key* find(const std::vector<std::string>& path);
    Key& create(const std::vector<std::string>& path);   // with every missing parent
    bool remove(const std::vector<std::string>& path);   // with its subkeys; never the root
};

// "\SOFTWARE\Kovex\" -> {"SOFTWARE", "Kovex"}: one leading and one trailing "\" are optional, "/"
// is an ordinary character, CR, LF and NUL become blanks. Nothing when a name is empty or too long
// or the path too deep. The empty path is the hive's root.
std::optional<std::vector<std::string>> splitKeyPath(std::string_view path);

// Number of characters of UTF-8 text (bytes that do not continue a sequence).
std::size_t characterCount(std::string_view text);

// `rootName` ("HKEY_LOCAL_MACHINE") opens every key header of the file.
HiveDocument parseHive(std::string_view text, std::string_view rootName);
std::string serializeHive(const HiveDocument& doc, std::string_view rootName);

} // namespace kv::hive
