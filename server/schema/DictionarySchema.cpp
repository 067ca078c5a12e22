/*
 * Looks up dictionary tables and their columns by name, using linear scans that ignore ASCII case
 * and return pointers into the static table list, or nullptr.
 */
#include "server/schema/DictionarySchema.h"

#include "runtime/text/Text.h"

namespace kv::schema {

const ColumnDef* TableDef::findColumn(std::string_view column) const
{
    for (const ColumnDef& c : columns)
        if (text::asciiEqualsIgnoreCase(c.name, column))
            return &c;
    return nullptr;
}

const TableDef* FindTable(std::string_view name)
{
    for (const TableDef& t : DictionaryTables())
        if (text::asciiEqualsIgnoreCase(t.name, name))
            return &t;
    return nullptr;
}

} // namespace kv::schema
