#pragma once
// Reading the dictionary's recordsets: columns found once by name (ignoring case; a missing one
// raises the data layer's error), values read null-safe (a null integer reads 0, a null text reads
// empty), a yes/no column true when its upper-case form is "S". Private to this folder.

#include "runtime/data/Recordset.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::system {

class RecordsetColumns {
public:
    explicit RecordsetColumns(Recordset& rows) : rows_(rows) {}

    // The position of the column; raises when the recordset has none of that name.
    int Require(std::string_view name) const;

    std::int32_t Int(int column) const;
    std::string Text(int column) const;
    bool Flag(int column) const;
    bool IsNull(int column) const;
    // The child recordset of a chapter column; nullptr when the row has none.
    RecordsetRef Chapter(int column) const;

private:
    Recordset& rows_;
};

// Calls `visit` on every row from the first to the end.
template <class Visit>
void ForEachRow(Recordset& rows, Visit visit)
{
    if (rows.State() != adStateOpen || rows.RecordCount() == 0) return;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) visit();
}

} // namespace kv::system
