#pragma once
// The rows of a recordset, shared by the recordset and its clones. A row lives in a slot whose
// number never changes while the store lives: the slot number is the bookmark, so bookmarks survive
// filters, sorts and clones. Values sit in one flat array (slot * fieldCount + field) to keep rows
// compact; original values exist only for rows with a pending change. Rows dropped for good
// (committed deletions, cancelled insertions) become empty tombstones.
//
// Cursors learn about changes through two counters and a log: every slot whose visibility may have
// changed is appended to `changeLog`, and `batchEpoch` moves when a whole-batch operation asks every
// view to be rebuilt.

#include "runtime/data/AdoEnums.h"
#include "runtime/data/Field.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <vector>

namespace kv::data_detail {

enum class RowState : std::uint8_t { Unmodified, New, Modified, Deleted, Removed };

struct RowInfo {
    RowState state = RowState::Unmodified;
    std::int32_t conflict = 0;               // adRecConflictBits set by the data layer
    std::uint32_t affected = 0;              // affectedGeneration of the last operation that touched it
    std::uint32_t original = kNoOriginal;    // index into originals
    static constexpr std::uint32_t kNoOriginal = 0xFFFFFFFFu;
};

class RecordsetStore {
public:
    std::vector<FieldDef> fields;
    PropertyList properties;
    bool open = false;

    int fieldCount() const noexcept { return static_cast<int>(fields.size()); }
    std::uint32_t slotCount() const noexcept { return static_cast<std::uint32_t>(rows.size()); }
    bool validSlot(std::uint32_t slot) const noexcept { return slot < rows.size(); }
    const RowInfo& row(std::uint32_t slot) const { return rows[slot]; }
    RowInfo& row(std::uint32_t slot) { return rows[slot]; }

    Variant* cellsOf(std::uint32_t slot) { return cells.data() + std::size_t(slot) * fields.size(); }
    const Variant* cellsOf(std::uint32_t slot) const { return cells.data() + std::size_t(slot) * fields.size(); }
    // The original values of a row: its saved originals when it has a pending change with them, its
    // current values otherwise.
    const Variant* originalsOf(std::uint32_t slot) const;

    // Appends a row with the given values (moved in); returns its slot.
    std::uint32_t appendRow(RowState state, std::vector<Variant>&& values);
    std::uint32_t appendRow(RowState state, std::span<const Variant> values);
    std::uint32_t appendNullRow();

    // Status changes. Each logs the slot for the cursors.
    void keepOriginals(std::uint32_t slot);               // before the first change of a batch
    void setState(std::uint32_t slot, RowState state);
    void commit(std::uint32_t slot);                       // as UpdateBatch does for one row
    void cancel(std::uint32_t slot);                       // as CancelBatch does for one row
    void dropOriginals(std::uint32_t slot);
    std::int32_t statusBits(std::uint32_t slot) const;

    // The ADO status of a row in a view: new, modified, deleted or unmodified, plus conflict bits.
    std::uint32_t nextAffectedGeneration() { return ++affectedGeneration; }

    void clearRows();

    std::vector<RowInfo> rows;
    std::vector<Variant> cells;
    std::vector<std::vector<Variant>> originals;
    std::vector<std::uint32_t> freeOriginals;
    std::uint32_t affectedGeneration = 1;

    // Visibility change log (see above). When the log grows past its limit it is cleared and
    // `logBase` moves on; a cursor that has not read it all recounts from scratch.
    std::vector<std::uint32_t> changeLog;
    std::uint64_t logBase = 0;
    std::uint64_t batchEpoch = 0;
    void logChange(std::uint32_t slot);
    std::uint64_t logEnd() const noexcept { return logBase + changeLog.size(); }
};

} // namespace kv::data_detail
