#pragma once
// Recordset: one disconnected, client-side recordset with the semantics of ADO's client cursor
// engine in batch-optimistic mode. Every tier uses it: query results, the administration
// dictionary, socket payloads, datasets.
//
//  - Rows keep their current and original values and a record status (adRecNew, adRecModified,
//    adRecDeleted, adRecUnmodified). Update makes a row's change pending; UpdateBatch commits pending
//    changes (there is no database here: a data layer reads PendingChanges, writes them and calls
//    CommitRow); CancelBatch restores original values and drops new rows. Deleted rows leave the
//    visible rows at once but stay pending until UpdateBatch.
//  - Clone shares the rows (a change through one is seen through the other) and has its own cursor,
//    filter and sort. Bookmarks are shared between clones and stay valid across Filter and Sort.
//  - A chapter field (adChapter) holds a child Recordset per row (hierarchical recordsets).
//  - The recordset is an Object: Variant(recordsetRef) holds it by shared reference.
//  - Persistence is our own versioned binary format (runtime/data/README.md), to bytes or to a file.
//
// Cursor rules (ADO's): an empty recordset is at BOF and EOF at once. After Delete the current row
// stays the deleted one (EditMode adEditDelete, Status adRecDeleted) until the next move; MoveNext
// then goes on to the row after it. Moving off a row with an edit in progress calls Update first.
// Setting Filter or Sort moves to the first row of the new view.
//
// Not thread-safe: a recordset and its clones belong to one thread at a time, as an apartment
// object does.

#include "runtime/data/AdoEnums.h"
#include "runtime/data/Field.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Recordset;
using RecordsetRef = std::shared_ptr<Recordset>;

namespace data_detail {
class RecordsetStore;
class CursorView;
struct RecordsetFormat;
class RecordsetBuilder;
} // namespace data_detail

// One row with a pending change, as a data layer sees it when it pushes the batch to a database.
struct PendingChange {
    Variant bookmark;
    RecordStatusEnum kind;   // adRecNew, adRecModified or adRecDeleted
};

class Recordset : public Object, public std::enable_shared_from_this<Recordset> {
    struct Private {};

public:
    static RecordsetRef Create();
    explicit Recordset(Private);   // use Create()
    ~Recordset() override;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    std::string className() const override { return "Recordset"; }

    // ---- State ---------------------------------------------------------------------------------
    ObjectStateEnum State() const noexcept;
    // Opens a recordset built in memory from the appended fields, with no rows (3705 when open).
    void Open();
    // Drops this recordset's rows (clones keep theirs); the field definitions stay, so it can be
    // opened again. Closing a closed recordset does nothing.
    void Close();
    CursorTypeEnum CursorType() const noexcept { return cursorType_; }
    void setCursorType(CursorTypeEnum type) noexcept { cursorType_ = type; }
    LockTypeEnum LockType() const noexcept { return lockType_; }
    void setLockType(LockTypeEnum type) noexcept { lockType_ = type; }
    // At most this many rows are added by loading (Load*, LoadRow); 0 = no limit. Negative: 3001.
    std::int32_t MaxRecords() const noexcept { return maxRecords_; }
    void setMaxRecords(std::int32_t maxRecords);
    bool Supports(CursorOptionEnum option) const noexcept;

    // ---- Fields and values of the current row --------------------------------------------------
    kv::Fields& Fields() noexcept { return fields_; }
    const kv::Fields& Fields() const noexcept { return fields_; }
    // Named properties of the recordset itself ("Unique Table", ...); kept by persistence.
    PropertyList& Properties();
    const PropertyList& Properties() const;
    Variant Value(int field) const { return fields_.Item(field).Value(); }
    Variant Value(std::string_view field) const { return fields_.Item(field).Value(); }
    void setValue(int field, const Variant& value) { fields_.Item(field).setValue(value); }
    void setValue(std::string_view field, const Variant& value) { fields_.Item(field).setValue(value); }

    // ---- Cursor -------------------------------------------------------------------------------
    bool Bof() const;
    bool Eof() const;
    // MoveFirst / MoveLast on an empty view leave BOF and EOF set without error. MoveNext at EOF and
    // MovePrevious at BOF raise 3021.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Moves n rows from the current row, or from `start` (a bookmark, or adBookmarkFirst /
    // adBookmarkLast / adBookmarkCurrent as an integer). Past the end gives EOF, before the start BOF;
    // moving forward from EOF or backward from BOF raises 3021.
    void Move(std::int32_t n, const Variant& start = Variant());
    // Rows the current view shows (deleted rows only under a filter group that shows them).
    std::int32_t RecordCount() const;
    // 1-based position in the current view; adPosBOF, adPosEOF, or adPosUnknown for an empty view or
    // a current row that was deleted. Setting a position outside 1..RecordCount raises 3001.
    std::int32_t AbsolutePosition() const;
    void setAbsolutePosition(std::int32_t position);
    // An opaque value (a Double) naming the current row, shared by clones, valid across Filter and
    // Sort, compared with CompareBookmarks or operator== of Variant. 3021 at BOF / EOF. Setting a
    // bookmark of a row this view does not show raises 3001.
    Variant Bookmark() const;
    void setBookmark(const Variant& bookmark);
    // Compares two bookmarks by the order the rows were added (3001 for a value that is no bookmark).
    CompareEnum CompareBookmarks(const Variant& a, const Variant& b) const;

    // ---- Filter and sort ----------------------------------------------------------------------
    // The filter as set: Empty text / adFilterNone (an Integer), a filter text, a FilterGroupEnum
    // value, or the array of bookmarks.
    Variant Filter() const;
    // Accepts a text (ADO's filter grammar, see README.md), an integer FilterGroupEnum value, or an
    // array of bookmarks. Bad text raises 3001 and leaves the filter as it was.
    void setFilter(const Variant& filter);
    void setFilter(std::string_view criteria) { setFilter(Variant(criteria)); }
    void setFilter(const char* criteria) { setFilter(Variant(std::string_view(criteria))); }
    void setFilter(FilterGroupEnum group) { setFilter(Variant(static_cast<std::int32_t>(group))); }
    // "Field [ASC|DESC], Field2 ..." ("" for storage order). The sort is stable and applies to the
    // filtered view. An unknown field raises 3265; bad text 3001.
    const std::string& Sort() const noexcept { return sortText_; }
    void setSort(std::string_view sort);

    // ---- Editing ------------------------------------------------------------------------------
    EditModeEnum EditMode() const;
    // The record status bits of the current row (3021 at BOF / EOF).
    std::int32_t Status() const;
    // Appends a new row at the end and makes it current (EditMode adEditAdd). Its values start Null.
    void AddNew();
    // AddNew, assign the given fields (names or indexes as Variants) and Update at once.
    void AddNew(std::span<const Variant> fieldList, std::span<const Variant> values);
    // Ends the edit: the row becomes new (after AddNew) or modified, with its values before the first
    // change of the batch kept as original values. Nothing happens without an edit in progress.
    void Update();
    void Update(std::span<const Variant> fieldList, std::span<const Variant> values);
    // Drops the edit in progress; after AddNew, the new row goes away.
    void CancelUpdate();
    // adAffectCurrent: the current row; adAffectGroup: every row the filter shows. A new row that is
    // deleted vanishes at once (it has nothing to delete in a database).
    void Delete(AffectEnum affect = adAffectCurrent);
    // Commits the pending changes locally: new and modified rows become unmodified (their original
    // values become the current ones), deleted rows are dropped for good.
    void UpdateBatch(AffectEnum affect = adAffectAll);
    // Undoes the pending changes: modified and deleted rows get their original values back and become
    // unmodified, new rows are dropped. adAffectCurrent on a deleted current row undoes its deletion.
    void CancelBatch(AffectEnum affect = adAffectAll);

    // A second recordset over the same rows, positioned on its first row, with no filter or sort.
    RecordsetRef Clone(LockTypeEnum lockType = adLockUnspecified);

    // ---- For the data layer -------------------------------------------------------------------
    // Appends a committed (unmodified) row as loading from a database does: the values are converted
    // to the field types (Null allowed in every field). Answers false, adding nothing, once
    // MaxRecords rows are there. The recordset must be open; the values must be one per field.
    bool LoadRow(std::span<const Variant> values);
    bool LoadRow(std::vector<Variant>&& values);
    // The rows with pending changes, in the order they were added, whatever the filter.
    std::vector<PendingChange> PendingChanges() const;
    // Values of any row (visible or not, deleted included) by bookmark; 3001 for an unknown one.
    Variant ValueAt(const Variant& bookmark, int field) const;
    Variant OriginalValueAt(const Variant& bookmark, int field) const;
    std::int32_t StatusAt(const Variant& bookmark) const;
    // Stores a value in a row without making the change pending (a value the database assigned on
    // insert, such as an identity).
    void setCommittedValueAt(const Variant& bookmark, int field, const Variant& value);
    // The row's pending change reached the database: as UpdateBatch for that row alone.
    void CommitRow(const Variant& bookmark);
    // Marks why the row's change could not be written (adRecConflictBits, e.g.
    // adRecConcurrencyViolation); adFilterConflictingRecords shows such rows. 0 clears the mark.
    void setConflictStatus(const Variant& bookmark, std::int32_t statusBits);

    // ---- Persistence ---------------------------------------------------------------------------
    // Saves the field definitions, the recordset's properties and the rows the current filter admits
    // (all rows, with their pending changes and deletions, when there is none), with chapters nested.
    std::string SaveToBytes() const;
    // Written to a temporary file beside `path` and renamed over it. EFCreateError on failure.
    void SaveToFile(const std::filesystem::path& path) const;
    // Opens this closed recordset from saved bytes (honouring MaxRecords), positioned on the first
    // row. ERecordsetFormatError for truncated or corrupt data; the recordset stays closed then.
    void LoadFromBytes(std::string_view bytes);
    void LoadFromFile(const std::filesystem::path& path);   // EFOpenError when it cannot be read
    static RecordsetRef FromBytes(std::string_view bytes);
    static RecordsetRef FromFile(const std::filesystem::path& path);
    // True when the bytes begin as saved recordset data does (its signature); the rest is not looked at.
    static bool IsPersistedData(std::string_view bytes) noexcept;

private:
    friend class Field;
    friend class kv::Fields;
    friend struct data_detail::RecordsetFormat;
    friend class data_detail::RecordsetBuilder;

    const FieldDef& fieldDef(int index) const;
    std::int32_t fieldCount() const noexcept;
    Variant currentValue(int field) const;
    void assignCurrent(int field, const Variant& value);
    Variant originalCurrent(int field) const;
    void requireOpen() const;
    void requireClosed() const;
    void requireWritable() const;
    std::uint32_t requireCurrent() const;
    std::uint32_t requireCurrentForBatch() const;
    std::uint32_t slotOfBookmark(const Variant& bookmark) const;
    std::uint32_t liveSlotOfBookmark(const Variant& bookmark) const;
    void leaveRow();
    void commitEdit();
    void cancelEdit();
    void deleteSlot(std::uint32_t slot);
    template <class Fn> void forEachAffected(AffectEnum affect, Fn fn);
    std::vector<FieldDef>& definitionsForUpdate();

    std::shared_ptr<data_detail::RecordsetStore> store_;
    std::unique_ptr<data_detail::CursorView> cursor_;
    kv::Fields fields_;
    CursorTypeEnum cursorType_ = adOpenStatic;
    LockTypeEnum lockType_ = adLockBatchOptimistic;
    std::int32_t maxRecords_ = 0;
    std::string sortText_;
};

// The recordset held by a variant (VT_DISPATCH / VT_UNKNOWN, through a by-ref), or nullptr.
RecordsetRef VarToRecordsetRef(const Variant& v);

} // namespace kv
