/*
 * Null-safe recordset helpers: unwrapping a variant to a recordset, finding a field's index, and
 * navigation that moves only when the recordset has rows.
 */
#include "platform/db/TKvDB.h"

#include "runtime/core/Exceptions.h"

namespace kv {

RecordsetRef TKvDB::VarToRecordset(const Variant& v)
{
    const Variant& value = v.deref();
    if (value.isEmpty()) return nullptr;
    const ObjectRef object = value.toObject();   // the variant cast error for a non-object
    if (!object) return nullptr;
    // A null result here means an object that is not a recordset, which is turned into the
    // interface error rather than returned as nullptr.
    auto rs = std::dynamic_pointer_cast<Recordset>(object);
    if (!rs) throw EIntfCastError("Interface not supported");
    return rs;
}

int TKvDB::FieldIndex(const Recordset* rs, std::string_view name)
{
    return rs ? rs->Fields().IndexOf(name) : -1;
}

bool TKvDB::HasRecords(const Recordset* rs)
{
    // An empty recordset is at BOF and EOF at once; a cursor past the last row has only EOF, so it
    // still counts as having rows.
    return rs && !(rs->Bof() && rs->Eof());
}

void TKvDB::MoveFirst(Recordset* rs)
{
    if (HasRecords(rs)) rs->MoveFirst();
}

void TKvDB::MoveNext(Recordset* rs)
{
    if (HasRecords(rs)) rs->MoveNext();
}

} // namespace kv
