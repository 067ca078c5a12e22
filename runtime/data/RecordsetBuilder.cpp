/*
 * Adds rows to a recordset and reads them back by reaching straight into its store. Each call that
 * adds a row first runs roomFor. roomFor raises if the recordset is closed or the value count
 * differs from the field count, and answers false once MaxRecords rows are there. newRow opens a
 * row through the store's beginLoad, and keepRow or dropRow then finishes or abandons it. The slot
 * accessors read the store's row states and cells and add no check of their own on the slot.
 */
#include "runtime/data/RecordsetBuilder.h"

#include "runtime/data/RecordsetErrors.h"
#include "runtime/data/RecordsetStore.h"

namespace kv::data_detail {

namespace err = recordset_errors;

namespace {

// The checks of LoadRow: open, one value per field, room under MaxRecords.
bool roomFor(const Recordset& rs, const RecordsetStore& store, std::size_t valueCount)
{
    if (rs.State() != adStateOpen) err::objectClosed();
    if (valueCount != store.fields.size()) err::invalidArgument();
    // A MaxRecords of 0 means no limit. With MaxRecords 100 and 100 slots already held, roomFor
    // answers false and no row is added.
    return rs.MaxRecords() == 0 || store.slotCount() < static_cast<std::uint32_t>(rs.MaxRecords());
}

} // namespace

void RecordsetBuilder::shareFields(Recordset& target, const Recordset& source)
{
    target.requireClosed();
    target.store_->fields = source.store_->fields;
}

bool RecordsetBuilder::loadRow(Recordset& rs, std::span<Variant> values)
{
    if (!roomFor(rs, *rs.store_, values.size())) return false;
    rs.store_->loadRow(values);
    return true;
}

Variant* RecordsetBuilder::newRow(Recordset& rs)
{
    // newRow has no values yet, so it passes the field count itself; only the open check and the
    // MaxRecords check can stop it.
    if (!roomFor(rs, *rs.store_, rs.store_->fields.size())) return nullptr;
    return rs.store_->beginLoad();
}

void RecordsetBuilder::keepRow(Recordset& rs) { rs.store_->finishLoad(); }
void RecordsetBuilder::dropRow(Recordset& rs) { rs.store_->abandonLoad(); }

bool RecordsetBuilder::appendLoaded(Recordset& rs, std::span<Variant> values)
{
    if (!roomFor(rs, *rs.store_, values.size())) return false;
    rs.store_->appendRow(RowState::Unmodified, values);
    return true;
}

bool RecordsetBuilder::appendLoaded(Recordset& rs, std::span<const Variant> values)
{
    if (!roomFor(rs, *rs.store_, values.size())) return false;
    rs.store_->appendRow(RowState::Unmodified, values);
    return true;
}

std::uint32_t RecordsetBuilder::slotCount(const Recordset& rs) { return rs.store_->slotCount(); }

bool RecordsetBuilder::isLive(const Recordset& rs, std::uint32_t slot)
{
    const RowState state = rs.store_->row(slot).state;
    return state != RowState::Deleted && state != RowState::Removed;
}

Variant* RecordsetBuilder::values(Recordset& rs, std::uint32_t slot) { return rs.store_->cellsOf(slot); }

} // namespace kv::data_detail
