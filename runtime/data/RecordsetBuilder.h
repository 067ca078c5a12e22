#pragma once
// Fast paths for the data layer's own readers (the query reader, the SHAPE executor), which build
// recordsets by the hundred thousand rows: rows go in without a vector per row, values that
// already have their field's type are not converted again, and a reader that owns a recordset it
// has just read may move that recordset's values out instead of copying them. Not for other code:
// everything here assumes what the public Recordset checks.

#include "runtime/data/Recordset.h"

#include <cstdint>
#include <span>

namespace kv::data_detail {

class RecordsetBuilder {
public:
    // Gives the closed `target` the field definitions of `source`, shared rather than copied.
    static void shareFields(Recordset& target, const Recordset& source);

    // LoadRow for values the caller gives up: they are moved in and converted in place. False, and
    // nothing added, once MaxRecords rows are there. The recordset is open; one value per field.
    static bool loadRow(Recordset& recordset, std::span<Variant> values);
    // The same without a vector: newRow answers the new row's values (Empty, one per field) to fill,
    // or nullptr once MaxRecords rows are there; keepRow converts them and keeps the row (raising as
    // LoadRow does, the row gone then); dropRow takes the row back when filling it failed.
    static Variant* newRow(Recordset& recordset);
    static void keepRow(Recordset& recordset);
    static void dropRow(Recordset& recordset);
    // Appends an unmodified row whose values already have the field types, as the values of a
    // recordset with the same definitions do (moved in, or copied). Honours MaxRecords.
    static bool appendLoaded(Recordset& recordset, std::span<Variant> values);
    static bool appendLoaded(Recordset& recordset, std::span<const Variant> values);

    // The rows of an open recordset by slot, every row it ever held in the order it got them.
    static std::uint32_t slotCount(const Recordset& recordset);
    // Whether the recordset shows the row with no filter (it is neither deleted nor dropped).
    static bool isLive(const Recordset& recordset, std::uint32_t slot);
    // The values of a row, one per field. A reader that owns the recordset may move them out; the
    // recordset is spent then.
    static Variant* values(Recordset& recordset, std::uint32_t slot);
};

} // namespace kv::data_detail
