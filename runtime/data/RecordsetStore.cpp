/*
 * Keeps a recordset's values as fixed-width rows in CellStore chunks beside a RowInfo vector, both
 * indexed by slot. Appends and loads add the cells row first and the RowInfo last, dropping the
 * cells row again if conversion throws, so the two counts match. Status changes save originals
 * into a reusable pool before a row's first change, restore or release them on cancel and commit,
 * and append the slot to changeLog, which logChange and clearRows reset by moving logBase past its
 * old end.
 */
#include "runtime/data/RecordsetStore.h"

#include "runtime/data/FieldValue.h"

#include <algorithm>
#include <bit>

namespace kv::data_detail {

namespace {
// A chunk holds about this many bytes of values: below the allocator's threshold for mapping
// fresh pages, so a freed chunk serves the next large result.
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kFirstBytes = 1024;
} // namespace

namespace {
// Room for one more row's status; a small recordset starts with room for a few rows at once.
void growRows(std::vector<RowInfo>& rows)
{
    if (rows.size() == rows.capacity()) rows.reserve(std::max<std::size_t>(16, rows.size() * 2));
}
} // namespace

void CellStore::setWidth(std::size_t width)
{
    width_ = width;
    // Rows per chunk is the largest power of two whose values fit in 64 KiB, so row() splits a
    // slot with a shift and mask; with a 24-byte Variant and 40 fields, 65536 / 960 = 68, floored
    // to 64, giving shift 6 and mask 63.
    const std::size_t fit = std::max<std::size_t>(1, kChunkBytes / (sizeof(Variant) * std::max<std::size_t>(width, 1)));
    rowsPerChunk_ = static_cast<std::uint32_t>(std::bit_floor(fit));
    shift_ = static_cast<unsigned>(std::countr_zero(rowsPerChunk_));
    mask_ = rowsPerChunk_ - 1;
}

Variant* CellStore::appendRow(std::size_t width)
{
    // Only the first row after a clear sets the width; later calls use width_ whatever they pass.
    if (rows_ == 0) setWidth(width);
    const std::size_t chunk = rows_ >> shift_;
    if (chunk == chunks_.size()) {
        chunks_.emplace_back();
        // A first chunk starts at about a kilobyte, enough for a small chapter in one allocation.
        const std::size_t rows = chunk > 0 ? rowsPerChunk_ : std::clamp<std::size_t>(kFirstBytes / (sizeof(Variant) * std::max<std::size_t>(width_, 1)), 1, rowsPerChunk_);
        chunks_.back().reserve(rows * width_);
    }
    std::vector<Variant>& values = chunks_[chunk];
    // Appends width_ default Variants; a later chunk holds at most the rows it reserved for, so
    // only the first chunk can reallocate and move earlier rows.
    values.resize(values.size() + width_);
    ++rows_;
    return values.data() + values.size() - width_;
}

void CellStore::dropLastRow()
{
    if (rows_ == 0) return;
    --rows_;
    std::vector<Variant>& values = chunks_[rows_ >> shift_];
    values.resize(values.size() - width_);
    // The first chunk stays even when empty so its capacity serves the next rows.
    if (values.empty() && chunks_.size() > 1) chunks_.pop_back();
}

void CellStore::reserve(std::size_t rows, std::size_t width)
{
    // Only an empty store reserves, and never more than one chunk, so a large row count allocates
    // at most about 64 KiB of values here.
    if (rows_ != 0 || rows == 0) return;
    setWidth(width);
    if (chunks_.empty()) chunks_.emplace_back();
    chunks_.front().reserve(std::min<std::size_t>(rows, rowsPerChunk_) * width_);
}

void CellStore::clear() noexcept
{
    chunks_.clear();
    rows_ = 0;
}

namespace {
// The log may hold this many entries beyond the slot count before it is cleared; cursors that fall
// behind then recount their view, which costs no more than reading that many entries.
constexpr std::size_t kLogSlack = 4096;
} // namespace

const Variant* RecordsetStore::originalsOf(std::uint32_t slot) const
{
    const RowInfo& info = rows[slot];
    if (info.original != RowInfo::kNoOriginal) return originals[info.original].data();
    return cellsOf(slot);
}

std::uint32_t RecordsetStore::appendRow(RowState state, std::span<Variant> values)
{
    const auto slot = slotCount();
    Variant* row = cells.appendRow(fields.size());
    for (std::size_t i = 0; i < values.size(); ++i) row[i] = std::move(values[i]);
    growRows(rows);
    rows.push_back(RowInfo{state, 0, 0, RowInfo::kNoOriginal});
    return slot;
}

std::uint32_t RecordsetStore::appendRow(RowState state, std::span<const Variant> values)
{
    const auto slot = slotCount();
    Variant* row = cells.appendRow(fields.size());
    for (std::size_t i = 0; i < values.size(); ++i) row[i] = values[i];
    growRows(rows);
    rows.push_back(RowInfo{state, 0, 0, RowInfo::kNoOriginal});
    return slot;
}

namespace {

// The cells row is added before the RowInfo, so a throw from assignment or conversion can take it
// back with dropLastRow and leave both at the same count.
template <class Value> std::uint32_t loadInto(RecordsetStore& s, std::span<Value> values)
{
    const auto slot = s.slotCount();
    Variant* row = s.cells.appendRow(s.fields.size());
    try {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if constexpr (std::is_const_v<Value>) row[i] = values[i];
            else row[i] = std::move(values[i]);
        }
        s.convertLoaded(row);
        growRows(s.rows);
        s.rows.push_back(RowInfo{RowState::Unmodified, 0, 0, RowInfo::kNoOriginal});
    } catch (...) {
        s.cells.dropLastRow();
        throw;
    }
    return slot;
}

} // namespace

void RecordsetStore::convertLoaded(Variant* row)
{
    // The per-field fits are rebuilt when the field count no longer matches, as after clearRows
    // empties them.
    if (loadFits.size() != fields.size()) {
        loadFits.clear();
        for (const FieldDef& def : fields) loadFits.push_back(loadFitOf(def));
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fitsAsLoaded(loadFits[i], row[i])) toFieldValueInPlace(fields[i], row[i], true);
}

void RecordsetStore::finishLoad()
{
    // beginLoad's row is the last one in cells and is not yet counted in rows.
    Variant* row = cells.row(cells.rowCount() - 1);
    try {
        convertLoaded(row);
        growRows(rows);
        rows.push_back(RowInfo{RowState::Unmodified, 0, 0, RowInfo::kNoOriginal});
    } catch (...) {
        cells.dropLastRow();
        throw;
    }
}

std::uint32_t RecordsetStore::loadRow(std::span<Variant> values) { return loadInto(*this, values); }
std::uint32_t RecordsetStore::loadRow(std::span<const Variant> values) { return loadInto(*this, values); }

std::uint32_t RecordsetStore::appendNullRow()
{
    const auto slot = slotCount();
    Variant* row = cells.appendRow(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) row[i] = Variant::null();
    rows.push_back(RowInfo{RowState::New, 0, 0, RowInfo::kNoOriginal});
    return slot;
}

void RecordsetStore::keepOriginals(std::uint32_t slot)
{
    RowInfo& info = rows[slot];
    // A row already holding originals keeps them, so a second change in the same batch keeps the
    // values from before the first.
    if (info.original != RowInfo::kNoOriginal) return;
    const Variant* current = cellsOf(slot);
    std::vector<Variant> copy(current, current + fields.size());
    // Indexes freed by dropOriginals are reused before originals grows.
    if (!freeOriginals.empty()) {
        info.original = freeOriginals.back();
        freeOriginals.pop_back();
        originals[info.original] = std::move(copy);
    } else {
        info.original = static_cast<std::uint32_t>(originals.size());
        originals.push_back(std::move(copy));
    }
}

void RecordsetStore::dropOriginals(std::uint32_t slot)
{
    RowInfo& info = rows[slot];
    if (info.original == RowInfo::kNoOriginal) return;
    // shrink_to_fit releases the copy's memory while its index waits on the free list.
    originals[info.original].clear();
    originals[info.original].shrink_to_fit();
    freeOriginals.push_back(info.original);
    info.original = RowInfo::kNoOriginal;
}

void RecordsetStore::setState(std::uint32_t slot, RowState state)
{
    rows[slot].state = state;
    // A removed row becomes a tombstone with no originals and cleared values, while its slot
    // stays.
    if (state == RowState::Removed) {
        dropOriginals(slot);
        Variant* c = cellsOf(slot);
        for (std::size_t i = 0; i < fields.size(); ++i) c[i].clear();
    }
    logChange(slot);
}

void RecordsetStore::commit(std::uint32_t slot)
{
    RowInfo& info = rows[slot];
    switch (info.state) {
    case RowState::New:
    case RowState::Modified:
        dropOriginals(slot);
        info.state = RowState::Unmodified;
        break;
    // setState also logs the slot, so a committed deletion logs it twice.
    case RowState::Deleted:
        setState(slot, RowState::Removed);
        break;
    case RowState::Unmodified:
    case RowState::Removed:
        break;
    }
    info.conflict = 0;
    info.affected = affectedGeneration;
    logChange(slot);
}

void RecordsetStore::cancel(std::uint32_t slot)
{
    RowInfo& info = rows[slot];
    switch (info.state) {
    case RowState::New:
        setState(slot, RowState::Removed);
        break;
    case RowState::Modified:
    case RowState::Deleted:
        if (info.original != RowInfo::kNoOriginal) {
            Variant* c = cellsOf(slot);
            auto& saved = originals[info.original];
            for (std::size_t i = 0; i < fields.size(); ++i) c[i] = std::move(saved[i]);
            dropOriginals(slot);
        }
        info.state = RowState::Unmodified;
        break;
    case RowState::Unmodified:
    case RowState::Removed:
        break;
    }
    info.conflict = 0;
    info.affected = affectedGeneration;
    logChange(slot);
}

std::int32_t RecordsetStore::statusBits(std::uint32_t slot) const
{
    const RowInfo& info = rows[slot];
    std::int32_t bits = 0;
    switch (info.state) {
    case RowState::Unmodified: bits = adRecUnmodified; break;
    case RowState::New: bits = adRecNew; break;
    case RowState::Modified: bits = adRecModified; break;
    case RowState::Deleted: bits = adRecDeleted; break;
    // A tombstone reports both deleted bits; conflict bits are ORed onto every state.
    case RowState::Removed: bits = adRecDeleted | adRecDBDeleted; break;
    }
    return bits | info.conflict;
}

void RecordsetStore::clearRows()
{
    loadFits.clear();
    rows.clear();
    cells.clear();
    originals.clear();
    freeOriginals.clear();
    // One past the old end leaves every cursor behind the log, so each recounts; batchEpoch also
    // moves.
    logBase = logEnd() + 1;   // every cursor recounts
    changeLog.clear();
    ++batchEpoch;
}

void RecordsetStore::logChange(std::uint32_t slot)
{
    // With 1000 rows the log is cleared on reaching 5096 entries; the +1 puts logBase past the old
    // end, so even a cursor that read every entry recounts.
    if (changeLog.size() >= rows.size() + kLogSlack) {
        logBase += changeLog.size() + 1;
        changeLog.clear();
    }
    changeLog.push_back(slot);
}

} // namespace kv::data_detail
