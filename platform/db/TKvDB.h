#pragma once
// Class functions that every tier uses on recordsets: the hexadecimal recordset text that travels
// inside XML texts and variant arrays, copies of recordsets (whole, structure only, row by row with
// each row's batch status), emptying, Null-safe navigation, and the SQL Server connection string.
// None of them keeps state.

#include "runtime/data/Recordset.h"
#include "runtime/variant/Variant.h"

#include <string>
#include <string_view>

namespace kv {

class TKvDB {
public:
    TKvDB() = delete;

    // The recordset a variant holds (by reference too); nullptr for Empty or an object variant holding
    // nothing. EIntfCastError "Interface not supported" for an object that is no recordset; a variant
    // holding no object at all raises the variant cast error.
    static RecordsetRef VarToRecordset(const Variant& v);

    // Index of the first field named `name` ignoring case, or -1 (also for no recordset).
    static int FieldIndex(const Recordset* rs, std::string_view name);
    static int FieldIndex(const RecordsetRef& rs, std::string_view name) { return FieldIndex(rs.get(), name); }

    // True when there is a recordset and it is not at BOF and EOF at once (it has rows to show). A
    // closed recordset raises 3704, as reading its BOF does.
    static bool HasRecords(const Recordset* rs);
    static bool HasRecords(const RecordsetRef& rs) { return HasRecords(rs.get()); }
    // Move only when HasRecords is true.
    static void MoveFirst(Recordset* rs);
    static void MoveFirst(const RecordsetRef& rs) { MoveFirst(rs.get()); }
    static void MoveNext(Recordset* rs);
    static void MoveNext(const RecordsetRef& rs) { MoveNext(rs.get()); }

    // "Provider=SQLOLEDB.1;..." (with "Provider=MSDataShape.1;Data Provider=SQLOLEDB.1;..." for data
    // shaping), then the catalog, the credentials (or "Integrated Security=SSPI;") and "Data Source= "
    // with the server or "(Local)". Values are quoted where the connection-string rules need it, so
    // no value can add a key. The result holds the password: log it only through
    // MaskConnectionString.
    static std::string BuildConnectionString(std::string_view server, std::string_view user,
                                             std::string_view password, std::string_view catalog,
                                             bool integratedSecurity, bool dataShape);
};

class TTalvoRecordset : public TKvDB {
public:
    TTalvoRecordset() = delete;

    // The hex recordset text: the recordset's persisted bytes (the rows its filter admits, with their
    // pending changes), two upper-case hexadecimal digits per byte. Empty when the variant holds no
    // recordset.
    static std::string RecordsetToHexText(const Variant& v);
    static std::string RecordsetToHexText(const Recordset& rs);
    // A new recordset (static cursor, batch-optimistic) read from a hex recordset text; nullptr for an
    // empty text. A text with a character that is no hexadecimal digit, an odd number of digits, or
    // bytes that are no whole persisted recordset raises ERecordsetFormatError, so a damaged text never
    // reads back as a smaller recordset.
    static RecordsetRef HexTextToRecordset(std::string_view hexText);
    // True when the text begins as a hex recordset text does: the digits of the persisted data's
    // signature. A quick test that never fails; whether the rest reads is up to HexTextToRecordset.
    static bool IsHexRecordsetText(std::string_view text) noexcept;

    // An independent copy (keyset cursor, batch-optimistic) with the rows the filter admits, their
    // pending changes and their chapters; positioned on its first row.
    static RecordsetRef CloneRecordset(const Recordset& rs);
    // A new, open, empty recordset with the same fields (definitions and properties) and recordset
    // properties. The source is not touched.
    static RecordsetRef CloneRecordsetStructure(const Recordset& rs);

    // Appends every row of `source` to `destination` keeping each row's batch status: first the
    // pending deletions, then every visible row. The source's filter is put back afterwards (its
    // position moves, as setting a filter moves it).
    static void CopyRecordsetRows(Recordset& source, Recordset& destination);
    // Appends the source's current row to `destination` so that the destination's batch holds it as
    // new, modified (with the source's original values as its own), unchanged or deleted, as the
    // source does. Fields match by name; only fields of the destination marked updatable
    // (adFldUpdatable or adFldUnknownUpdatable) receive values. Chapter fields get the child rows,
    // copied the same way, in a child recordset of the source child's structure.
    static void CopyRecord(Recordset& source, Recordset& destination);
    // Deletes every row and commits the deletions, children of chapter fields first (recursively), so
    // the recordset is left open, empty and without pending changes. Its filter is put back.
    static void EmptyRecordset(Recordset& rs);
};

} // namespace kv
