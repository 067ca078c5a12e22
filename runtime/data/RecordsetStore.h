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
#include "runtime/data/FieldValue.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kv::data_detail {

// The field definitions of a store. Stores with the same definitions share one list (the chapters
// of a SHAPE, the fresh store that Close leaves); the first change copies it.
class FieldDefs {
public:
    std::size_t size() const noexcept { return defs_ ? defs_->size() : 0; }
    const FieldDef& operator[](std::size_t i) const { return (*defs_)[i]; }
    const std::vector<FieldDef>& all() const noexcept { return defs_ ? *defs_ : none(); }
    auto begin() const noexcept { return all().begin(); }
    auto end() const noexcept { return all().end(); }
    // The definitions for a change, unshared first.
    std::vector<FieldDef>& edit()
    {
        if (!defs_) defs_ = std::make_shared<std::vector<FieldDef>>();
        else if (defs_.use_count() > 1) defs_ = std::make_shared<std::vector<FieldDef>>(*defs_);
        return *defs_;
    }

private:
    static const std::vector<FieldDef>& none() noexcept
    {
        static const std::vector<FieldDef> empty;
        return empty;
    }
    std::shared_ptr<std::vector<FieldDef>> defs_;
};

// The values of every row, row by row (slot * width + field), in chunks of whole rows: a growing
// store never moves what it holds after its first chunk, so a large result is written once rather
// than copied each time it doubles. The first chunk grows as a vector does, so a small recordset
// stays small. The width is fixed by the first row appended after a clear.
class CellStore {
public:
    Variant* row(std::uint32_t slot) { return chunks_[slot >> shift_].data() + std::size_t(slot & mask_) * width_; }
    const Variant* row(std::uint32_t slot) const { return chunks_[slot >> shift_].data() + std::size_t(slot & mask_) * width_; }
    std::uint32_t rowCount() const noexcept { return rows_; }

    // Appends a row of `width` Empty values and answers them.
    Variant* appendRow(std::size_t width);
    void dropLastRow();
    // Room for `rows` rows of `width` values without growing (up to one chunk).
    void reserve(std::size_t rows, std::size_t width);
    void clear() noexcept;

    template <class Fn> void forEachValue(Fn fn) const
    {
        for (const auto& chunk : chunks_)
            for (const Variant& v : chunk) fn(v);
    }

private:
    void setWidth(std::size_t width);

    std::vector<std::vector<Variant>> chunks_;
    std::size_t width_ = 0;
    std::uint32_t rowsPerChunk_ = 1;
    unsigned shift_ = 0;
    std::uint32_t mask_ = 0;
    std::uint32_t rows_ = 0;
};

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
    FieldDefs fields;
    PropertyList properties;
    bool open = false;

    int fieldCount() const noexcept { return static_cast<int>(fields.size()); }
    std::uint32_t slotCount() const noexcept { return static_cast<std::uint32_t>(rows.size()); }
    bool validSlot(std::uint32_t slot) const noexcept { return slot < rows.size(); }
    const RowInfo& row(std::uint32_t slot) const { return rows[slot]; }
    RowInfo& row(std::uint32_t slot) { return rows[slot]; }

    Variant* cellsOf(std::uint32_t slot) { return cells.row(slot); }
    const Variant* cellsOf(std::uint32_t slot) const { return cells.row(slot); }
    // The original values of a row: its saved originals when it has a pending change with them, its
    // current values otherwise.
    const Variant* originalsOf(std::uint32_t slot) const;

    // Appends a row with the given values (moved in); returns its slot.
    std::uint32_t appendRow(RowState state, std::span<Variant> values);
    std::uint32_t appendRow(RowState state, std::span<const Variant> values);
    std::uint32_t appendNullRow();
    // Appends an unmodified row as loading from a data source does: every value converted to its
    // field's type (Null allowed). A value that does not fit raises and adds nothing.
    std::uint32_t loadRow(std::span<Variant> values);          // the values are moved in
    std::uint32_t loadRow(std::span<const Variant> values);
    // The same, a row at a time without a vector: beginLoad answers the new row's values (Empty) to
    // fill, finishLoad converts them and keeps the row, abandonLoad takes it back.
    Variant* beginLoad() { return cells.appendRow(fields.size()); }
    void finishLoad();
    void abandonLoad() { cells.dropLastRow(); }
    // Converts a loaded row's values to the field types in place.
    void convertLoaded(Variant* row);
    // loadFitOf for every field, made by the first load after the rows were cleared.
    std::vector<LoadFit> loadFits;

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
    CellStore cells;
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
