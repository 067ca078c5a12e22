#pragma once
// Private to platform/settings: the indexed values of the installation keys. A table maps an index
// to a value name, its kind and its default; the index space is shared by texts and flags.

#include "platform/settings/TCustomHKEY.h"

#include <span>
#include <string>
#include <string_view>

namespace kv::settings {

enum class ValueKind { Text, Folder, Flag };

struct ValueSpec {
    int index;
    std::string_view name;
    ValueKind kind;
    std::string_view textDefault = {};     // a literal default
    int defaultFrom = -1;                  // or the index whose text is the default ...
    std::string_view defaultSuffix = {};   // ... followed by this (nothing when that text is empty)
    bool flagDefault = false;
    bool sharedWhenUnique = false;         // the flag UniqueConnection set: the value of defaultFrom, unread
};

inline constexpr int UniqueConnectionIndex = 4;

std::span<const ValueSpec> platformValues();
std::span<const ValueSpec> erpValues();

// A text or folder of the table (a folder ends with "/"); "" for an index the table lists as a
// flag or does not list.
std::string tableValue(const TCustomHKEY& key, std::span<const ValueSpec> table, int index);
// A flag of the table; false for an index the table lists as a text or does not list.
bool tableFlag(const TCustomHKEY& key, std::span<const ValueSpec> table, int index);

} // namespace kv::settings
