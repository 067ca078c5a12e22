/*
 * Reads a key's indexed values through a table of specs. A text's default is either a literal or,
 * recursively, another index's value plus a suffix. Some texts yield another index's value
 * outright when the UniqueConnection flag is set.
 */
#include "platform/settings/ValueTable.h"

namespace kv::settings {

namespace {

// Linear search; the first spec with the index wins.
const ValueSpec* find(std::span<const ValueSpec> table, int index)
{
    for (const ValueSpec& spec : table)
        if (spec.index == index)
            return &spec;
    return nullptr;
}

// Folders end with the separator. An empty folder stays empty: "/" alone would name the root of
// the file system.
std::string asFolder(std::string text)
{
    if (!text.empty() && !text.ends_with('/'))
        text += '/';
    return text;
}

std::string defaultOf(const TCustomHKEY& key, std::span<const ValueSpec> table, const ValueSpec& spec)
{
    if (spec.defaultFrom < 0)
        return std::string(spec.textDefault);
    std::string base = tableValue(key, table, spec.defaultFrom);
    return base.empty() ? base : base + std::string(spec.defaultSuffix);
}

} // namespace

std::string tableValue(const TCustomHKEY& key, std::span<const ValueSpec> table, int index)
{
    const ValueSpec* spec = find(table, index);
    if (!spec || spec->kind == ValueKind::Flag)
        return {};
    // Here the value's own name is never read, so nothing is written for it: LookUpCompList (8)
    // answers DataCompList (3), which in turn defaults to DataCompName (0).
    if (spec->sharedWhenUnique && tableFlag(key, table, UniqueConnectionIndex))
        return tableValue(key, table, spec->defaultFrom);
    std::string text = key.ReadString(spec->name, defaultOf(key, table, *spec));
    return spec->kind == ValueKind::Folder ? asFolder(std::move(text)) : text;
}

bool tableFlag(const TCustomHKEY& key, std::span<const ValueSpec> table, int index)
{
    const ValueSpec* spec = find(table, index);
    if (!spec || spec->kind != ValueKind::Flag)
        return false;
    return key.ReadBool(spec->name, spec->flagDefault);
}

} // namespace kv::settings
