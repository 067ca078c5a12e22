/*
 * Thin reads of the current row by column position, converting through the data layer's variant
 * helpers; callers find positions with Require once, then read every row by position.
 */
#include "server/system/RecordsetColumns.h"

#include "platform/db/DbVariants.h"
#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

namespace kv::system {

int RecordsetColumns::Require(std::string_view name) const
{
    const int index = rows_.Fields().IndexOf(name);
    if (index >= 0) return index;
    (void)rows_.Fields().Item(name);   // the data layer's own "item not found" error
    throw Exception("Campo no encontrado: " + std::string(name));
}

std::int32_t RecordsetColumns::Int(int column) const
{
    return VarToInt(rows_.Value(column));
}

std::string RecordsetColumns::Text(int column) const
{
    return VarToStr(rows_.Value(column));
}

bool RecordsetColumns::Flag(int column) const
{
    // Upper-casing first makes "s" and "S" both true; anything else, including a null (read as
    // empty), is false.
    return text::upper(Text(column)) == "S";
}

bool RecordsetColumns::IsNull(int column) const
{
    return rows_.Value(column).isNull();
}

RecordsetRef RecordsetColumns::Chapter(int column) const
{
    return VarToRecordsetRef(rows_.Value(column));
}

} // namespace kv::system
