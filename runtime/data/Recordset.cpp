/*
 * Implements Recordset on top of two collaborators: a shared RecordsetStore holding field
 * definitions, properties and every row slot with its state, and a per-recordset CursorView
 * holding position, filter, sort and the edit buffer. Clones share the store but each gets its own
 * CursorView, so row changes are seen through both while position and edits stay apart. A
 * recordset is open exactly when cursor_ is set, and most public methods begin with requireOpen.
 * Assignments collect in cursor_->edit and reach the store only through commitEdit, which leaveRow
 * runs before any move, filter or sort change. A bookmark is a slot index plus one, held as a
 * Double.
 */
#include "runtime/data/Recordset.h"

#include "runtime/data/CursorView.h"
#include "runtime/data/FieldValue.h"
#include "runtime/data/RecordsetErrors.h"
#include "runtime/data/RecordsetStore.h"
#include "runtime/text/Text.h"
#include "runtime/variant/VariantAccess.h"

#include <cmath>

namespace kv {

using data_detail::CursorView;
using data_detail::RecordsetStore;
using data_detail::RowState;
namespace err = recordset_errors;

// The Private tag keeps construction to this factory while still letting make_shared call the
// public constructor.
RecordsetRef Recordset::Create() { return std::make_shared<Recordset>(Private{}); }

// Each new recordset starts with its own empty store; fields_ is bound to this recordset so field
// access routes back through it.
Recordset::Recordset(Private) : store_(std::make_shared<RecordsetStore>()), fields_(*this) {}

Recordset::~Recordset() = default;

// ---- State -------------------------------------------------------------------------------------

ObjectStateEnum Recordset::State() const noexcept { return cursor_ ? adStateOpen : adStateClosed; }

void Recordset::requireOpen() const
{
    if (!cursor_) err::objectClosed();
}

void Recordset::requireClosed() const
{
    if (cursor_) err::objectOpen();
}

// The open check runs first, so a closed read-only recordset reports "closed" rather than
// "read-only".
void Recordset::requireWritable() const
{
    requireOpen();
    if (lockType_ == adLockReadOnly) err::readOnly();
}

// Rows are cleared but field definitions stay. The new cursor starts with no sort, so the stored
// sort text is reset to match.
void Recordset::Open()
{
    requireClosed();
    store_->clearRows();
    store_->open = true;
    cursor_ = std::make_unique<CursorView>(store_);
    sortText_.clear();
}

// The shared store is not cleared. A fresh store carrying only fields and properties replaces it,
// so clones still holding the old store keep their rows.
void Recordset::Close()
{
    if (!cursor_) return;
    auto fresh = std::make_shared<RecordsetStore>();
    fresh->fields = store_->fields;
    fresh->properties = store_->properties;
    cursor_.reset();
    store_ = std::move(fresh);
    sortText_.clear();
}

void Recordset::setMaxRecords(std::int32_t maxRecords)
{
    requireClosed();
    // Zero is allowed and means no limit, since LoadRow only checks the limit when it is above 0.
    if (maxRecords < 0) err::invalidArgument();
    maxRecords_ = maxRecords;
}

// Works on a closed recordset too. Only adding, deleting and updating depend on the lock type; the
// other listed options are always supported and anything unlisted is not.
bool Recordset::Supports(CursorOptionEnum option) const noexcept
{
    switch (option) {
    case adAddNew:
    case adDelete:
    case adUpdate:
        return lockType_ != adLockReadOnly;
    case adHoldRecords:
    case adMovePrevious:
    case adBookmark:
    case adApproxPosition:
    case adUpdateBatch:
        return true;
    default:
        return false;
    }
}

PropertyList& Recordset::Properties() { return store_->properties; }
const PropertyList& Recordset::Properties() const { return store_->properties; }

// ---- Field access ------------------------------------------------------------------------------

const FieldDef& Recordset::fieldDef(int index) const { return store_->fields[static_cast<std::size_t>(index)]; }
std::int32_t Recordset::fieldCount() const noexcept { return store_->fieldCount(); }
std::vector<FieldDef>& Recordset::definitionsForUpdate() { return store_->fields.edit(); }

// Syncs the cursor before asking whether it is on a row. A Removed slot (a dropped new row) counts
// as no current record, but a Deleted row is still current, so Status and EditMode can report on
// it.
std::uint32_t Recordset::requireCurrent() const
{
    requireOpen();
    cursor_->sync();
    if (!cursor_->onRow()) err::noCurrentRecord();
    const std::uint32_t slot = cursor_->currentSlot();
    if (store_->row(slot).state == RowState::Removed) err::noCurrentRecord();
    return slot;
}

Variant Recordset::currentValue(int field) const
{
    const std::uint32_t slot = requireCurrent();
    const auto& edit = cursor_->edit;
    // While this row is being edited, the buffer wins over the stored cells, so assignments that
    // are not yet committed are visible.
    if (edit.mode != adEditNone && edit.slot == slot) return edit.buffer[static_cast<std::size_t>(field)];
    return store_->cellsOf(slot)[field];
}

Variant Recordset::originalCurrent(int field) const
{
    const std::uint32_t slot = requireCurrent();
    // A new row has no original values, so Empty is returned instead of reading originals.
    if (store_->row(slot).state == RowState::New) return Variant();
    return store_->originalsOf(slot)[field];
}

void Recordset::assignCurrent(int field, const Variant& value)
{
    requireWritable();
    const std::uint32_t slot = requireCurrent();
    if (store_->row(slot).state == RowState::Deleted) err::rowDeleted();
    // The value is converted before any edit starts, so a failed conversion leaves no edit begun
    // and no buffer filled.
    Variant converted = data_detail::toFieldValue(fieldDef(field), value, false);
    auto& edit = cursor_->edit;
    // The first assignment copies every current cell into the buffer. Later assignments overwrite
    // only one entry, so untouched fields keep their values when the edit commits.
    if (edit.mode == adEditNone) {
        const Variant* cells = store_->cellsOf(slot);
        edit.buffer.assign(cells, cells + fieldCount());
        edit.mode = adEditInProgress;
        edit.slot = slot;
    }
    edit.buffer[static_cast<std::size_t>(field)] = std::move(converted);
}

// ---- Cursor ------------------------------------------------------------------------------------

void Recordset::leaveRow()
{
    // Moving off a row with an edit in progress implies Update.
    if (cursor_->edit.mode != adEditNone) commitEdit();
}

bool Recordset::Bof() const
{
    requireOpen();
    return cursor_->bof();
}

bool Recordset::Eof() const
{
    requireOpen();
    return cursor_->eof();
}

void Recordset::MoveFirst()
{
    requireOpen();
    leaveRow();
    cursor_->moveFirst();
}

void Recordset::MoveLast()
{
    requireOpen();
    leaveRow();
    cursor_->moveLast();
}

void Recordset::MoveNext()
{
    requireOpen();
    // The EOF check comes before leaveRow, so a failing move does not commit the pending edit.
    if (cursor_->eof()) err::noCurrentRecord();
    leaveRow();
    cursor_->moveNext();
}

void Recordset::MovePrevious()
{
    requireOpen();
    if (cursor_->bof()) err::noCurrentRecord();
    leaveRow();
    cursor_->movePrevious();
}

void Recordset::Move(std::int32_t n, const Variant& start)
{
    requireOpen();
    const Variant& s = start.deref();
    // Empty, VT_ERROR (a missing optional argument) and the integer adBookmarkCurrent all mean
    // "from the current row". Doubles are excluded from the ordinal test because bookmarks are
    // Doubles: bookmark 1.0 must not be read as a constant.
    const bool fromCurrent = s.isEmpty() || s.type() == VT_ERROR ||
                             (s.type() != VT_R8 && VarIsOrdinal(s) && s.toInt32() == adBookmarkCurrent);
    if (fromCurrent) {
        // Moving forward needs a position before EOF, moving backward one after BOF, and a zero
        // move an actual current row.
        if ((n > 0 && cursor_->eof()) || (n < 0 && cursor_->bof()) || (n == 0 && !cursor_->onRow()))
            err::noCurrentRecord();
        leaveRow();
        cursor_->moveBy(n);
        return;
    }
    leaveRow();
    // A non-Double ordinal can only be adBookmarkFirst or adBookmarkLast here. Anything else is
    // treated as a bookmark: for example, Double 2.0 seeks slot 1, then moves n from there.
    if (s.type() != VT_R8 && VarIsOrdinal(s)) {
        const std::int32_t which = s.toInt32();
        if (which == adBookmarkFirst) cursor_->moveFirst();
        else if (which == adBookmarkLast) cursor_->moveLast();
        else err::invalidArgument();
    } else if (!cursor_->seekSlot(slotOfBookmark(s))) {
        err::invalidArgument();
    }
    cursor_->moveBy(n);
}

std::int32_t Recordset::RecordCount() const
{
    requireOpen();
    return cursor_->recordCount();
}

std::int32_t Recordset::AbsolutePosition() const
{
    requireOpen();
    return cursor_->absolutePosition();
}

void Recordset::setAbsolutePosition(std::int32_t position)
{
    requireOpen();
    leaveRow();
    if (!cursor_->setAbsolutePosition(position)) err::invalidArgument();
}

Variant Recordset::Bookmark() const
{
    requireOpen();
    cursor_->sync();
    if (!cursor_->onRow()) err::noCurrentRecord();
    // Slot 0 gives bookmark 1.0, so no bookmark is ever 0.
    return Variant(static_cast<double>(cursor_->currentSlot()) + 1.0);
}

// Accepts any numeric non-Boolean value that is whole, at least 1 and no more than the slot count.
// For example, with 5 slots, 3.0 gives slot 2, while 0, 2.5 or 6 raise 3001. The negated
// comparison also rejects NaN. The row state is not checked, so Removed slots pass.
std::uint32_t Recordset::slotOfBookmark(const Variant& bookmark) const
{
    const Variant& b = bookmark.deref();
    if (!VarIsNumeric(b) || b.type() == VT_BOOL) err::invalidArgument();
    double d = 0;
    try {
        d = b.toDouble();
    } catch (const Exception&) {
        err::invalidArgument();
    }
    if (!(d >= 1.0) || d != std::floor(d) || d > static_cast<double>(store_->slotCount())) err::invalidArgument();
    return static_cast<std::uint32_t>(d - 1.0);
}

// Like slotOfBookmark, but also rejects Removed slots. Deleted rows remain reachable so the data
// layer can still read and commit them.
std::uint32_t Recordset::liveSlotOfBookmark(const Variant& bookmark) const
{
    requireOpen();
    const std::uint32_t slot = slotOfBookmark(bookmark);
    if (store_->row(slot).state == RowState::Removed) err::invalidArgument();
    return slot;
}

void Recordset::setBookmark(const Variant& bookmark)
{
    requireOpen();
    // The bookmark is validated before leaveRow, so a malformed value raises without committing
    // the edit.
    const std::uint32_t slot = slotOfBookmark(bookmark);
    leaveRow();
    cursor_->sync();
    if (!cursor_->seekSlot(slot)) err::invalidArgument();
}

CompareEnum Recordset::CompareBookmarks(const Variant& a, const Variant& b) const
{
    requireOpen();
    const auto x = slotOfBookmark(a);
    const auto y = slotOfBookmark(b);
    // Slots only grow by appending, so slot order is the order rows were added.
    return x < y ? adCompareLessThan : x > y ? adCompareGreaterThan : adCompareEqual;
}

// ---- Filter and sort ---------------------------------------------------------------------------

Variant Recordset::Filter() const
{
    // A closed recordset has no cursor and reports adFilterNone.
    if (!cursor_) return Variant(std::int32_t(adFilterNone));
    return cursor_->filterValue;
}

void Recordset::setFilter(const Variant& filter)
{
    requireOpen();
    const Variant& f = filter.deref();
    using data_detail::FilterKind;
    // Everything is parsed into locals first. Bad text, arrays or values raise before leaveRow,
    // leaving both the edit and the current filter untouched.
    FilterKind kind = FilterKind::None;
    int group = adFilterNone;
    std::shared_ptr<const data_detail::FilterExpression> expr;
    std::vector<std::uint32_t> slots;
    Variant shown = Variant(std::int32_t(adFilterNone));
    if (f.isEmpty()) {
    } else if (f.type() == VT_BSTR) {
        // Blank or all-whitespace text means no filter and is shown as adFilterNone.
        if (!text::trim(f.textValue()).empty()) {
            expr = data_detail::FilterExpression::parse(textView(f), store_->fields.all());
            kind = FilterKind::Text;
            shown = f;
        }
    } else if (f.isArray()) {
        const SafeArray& array = f.array();
        if (array.dimCount() != 1) err::invalidArgument();
        // Every element must be a well-formed bookmark; Removed slots are not rejected here.
        for (std::size_t i = 0; i < array.elementCount(); ++i) slots.push_back(slotOfBookmark(array.getFlat(i)));
        kind = FilterKind::Bookmarks;
        shown = f;
    } else if (VarIsOrdinal(f) && f.type() != VT_BOOL) {
        group = f.toInt32();
        if (group != adFilterNone && group != adFilterPendingRecords && group != adFilterAffectedRecords &&
            group != adFilterFetchedRecords && group != adFilterConflictingRecords)
            err::invalidArgument();
        if (group != adFilterNone) kind = FilterKind::Group;
        shown = Variant(std::int32_t(group));
    } else {
        err::invalidArgument();
    }
    leaveRow();
    cursor_->setFilter(kind, group, std::move(expr), std::move(slots));
    cursor_->filterValue = std::move(shown);
}

// Splits on commas and reads each item as a name with an optional ASC or DESC. For example, "Name
// DESC, [Order Date]" gives Name descending, then Order Date ascending. Empty items, as in "A,,B"
// or a trailing comma, raise 3001. Blank text yields no keys, which means storage order.
void Recordset::setSort(std::string_view sort)
{
    requireOpen();
    std::vector<data_detail::SortKey> keys;
    std::string_view rest = sort;
    const bool blank = text::trim(sort).empty();
    while (!blank) {
        const auto comma = rest.find(',');
        std::string item = text::trim(rest.substr(0, comma));
        if (item.empty()) err::invalidArgument();
        bool descending = false;
        std::string name;
        if (item.front() == '[') {
            const auto close = item.find(']');
            // close == 1 is "[]", an empty bracketed name.
            if (close == std::string::npos || close == 1) err::invalidArgument();
            name = item.substr(1, close - 1);
            item = text::trim(item.substr(close + 1));
        } else {
            const auto space = item.find_last_of(" \t");
            const std::string last = space == std::string::npos ? item : item.substr(space + 1);
            // The last word counts as a direction only if it is ASC or DESC. So "First Name" stays
            // whole as the name, while "First Name desc" splits into name and direction.
            if (space != std::string::npos &&
                (text::asciiEqualsIgnoreCase(last, "ASC") || text::asciiEqualsIgnoreCase(last, "DESC"))) {
                name = text::trim(item.substr(0, space));
                item = last;
            } else {
                name = item;
                item.clear();
            }
        }
        if (text::asciiEqualsIgnoreCase(item, "DESC")) descending = true;
        else if (!item.empty() && !text::asciiEqualsIgnoreCase(item, "ASC")) err::invalidArgument();
        // An unknown name raises from fields_.Item before anything changes.
        keys.push_back({fields_.Item(name).Index(), descending});
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    leaveRow();
    cursor_->setSort(std::move(keys));
    // The text is kept exactly as given, blanks included.
    sortText_ = std::string(sort);
}

// ---- Editing -----------------------------------------------------------------------------------

EditModeEnum Recordset::EditMode() const
{
    requireOpen();
    // An edit in progress wins. Otherwise a current row that is Deleted or Removed reports
    // adEditDelete.
    if (cursor_->edit.mode != adEditNone) return cursor_->edit.mode;
    cursor_->sync();
    if (cursor_->onRow()) {
        const RowState state = store_->row(cursor_->currentSlot()).state;
        if (state == RowState::Deleted || state == RowState::Removed) return adEditDelete;
    }
    return adEditNone;
}

std::int32_t Recordset::Status() const
{
    requireOpen();
    cursor_->sync();
    if (!cursor_->onRow()) err::noCurrentRecord();
    return store_->statusBits(cursor_->currentSlot());
}

void Recordset::AddNew()
{
    requireWritable();
    leaveRow();
    cursor_->sync();
    auto& edit = cursor_->edit;
    edit.beforeAdd.reset();
    // Remembers the row that was current so that cancelling the add can return to it.
    if (cursor_->onRow()) edit.beforeAdd = cursor_->currentSlot();
    // The new slot goes to the store and into this cursor's own view. Its buffer starts all Null,
    // matching the appended row.
    const std::uint32_t slot = store_->appendNullRow();
    cursor_->appendOwn(slot);
    edit.mode = adEditAdd;
    edit.slot = slot;
    edit.buffer.assign(static_cast<std::size_t>(fieldCount()), Variant::null());
}

void Recordset::AddNew(std::span<const Variant> fieldList, std::span<const Variant> values)
{
    // The size check comes before AddNew, so a mismatch adds nothing. A failure inside Update
    // cancels the add, removing the new row, and then rethrows.
    if (fieldList.size() != values.size()) err::invalidArgument();
    AddNew();
    try {
        Update(fieldList, values);
    } catch (...) {
        CancelUpdate();
        throw;
    }
}

void Recordset::commitEdit()
{
    auto& edit = cursor_->edit;
    const std::uint32_t slot = edit.slot;
    // Originals are saved only on the first edit of an Unmodified row, so a row edited twice keeps
    // its earliest values for CancelBatch. Rows from AddNew stay New.
    if (edit.mode == adEditInProgress && store_->row(slot).state == RowState::Unmodified) {
        store_->keepOriginals(slot);
        store_->setState(slot, RowState::Modified);
    }
    Variant* cells = store_->cellsOf(slot);
    for (std::size_t i = 0; i < edit.buffer.size(); ++i) cells[i] = std::move(edit.buffer[i]);
    edit.buffer.clear();
    edit.mode = adEditNone;
}

void Recordset::cancelEdit()
{
    auto& edit = cursor_->edit;
    // The mode is captured before the edit state is cleared, because only an abandoned add needs
    // further work.
    const EditModeEnum mode = edit.mode;
    edit.buffer.clear();
    edit.mode = adEditNone;
    if (mode != adEditAdd) return;
    // The slot is marked Removed, not erased, so bookmarks of later slots stay valid. The cursor
    // returns to the row before the add, or to the first row if there was none or it is no longer
    // shown.
    store_->setState(edit.slot, RowState::Removed);
    if (!edit.beforeAdd || !cursor_->seekSlot(*edit.beforeAdd)) cursor_->moveFirst();
}

void Recordset::Update()
{
    requireOpen();
    if (cursor_->edit.mode != adEditNone) commitEdit();
}

void Recordset::Update(std::span<const Variant> fieldList, std::span<const Variant> values)
{
    if (fieldList.size() != values.size()) err::invalidArgument();
    requireWritable();
    auto fieldOf = [&](const Variant& f) {
        const Variant& v = f.deref();
        // Text selects a field by name; any other value is converted to an integer index.
        return v.type() == VT_BSTR ? fields_.Item(v.textValue()) : fields_.Item(v.toInt32());
    };
    for (std::size_t i = 0; i < fieldList.size(); ++i) fieldOf(fieldList[i]).setValue(values[i]);
    Update();
}

void Recordset::CancelUpdate()
{
    requireOpen();
    cancelEdit();
}

void Recordset::deleteSlot(std::uint32_t slot)
{
    RowState state = store_->row(slot).state;
    // A New row has nothing to delete in a database, so it becomes Removed at once; other rows
    // become Deleted, pending UpdateBatch. The row is stamped with the store's current affected
    // generation.
    store_->setState(slot, state == RowState::New ? RowState::Removed : RowState::Deleted);
    store_->row(slot).affected = store_->affectedGeneration;
}

// adAffectCurrent passes the current slot even when it is Removed. adAffectGroup passes the slots
// the cursor reports as in its group. adAffectAll and adAffectAllChapters pass every slot, Removed
// ones included, so callbacks must check states themselves. Other values raise 3001.
template <class Fn> void Recordset::forEachAffected(AffectEnum affect, Fn fn)
{
    if (affect == adAffectCurrent) {
        fn(requireCurrentForBatch());
        return;
    }
    if (affect != adAffectGroup && affect != adAffectAll && affect != adAffectAllChapters) err::invalidArgument();
    const std::uint32_t slots = store_->slotCount();
    for (std::uint32_t slot = 0; slot < slots; ++slot)
        if (affect != adAffectGroup || cursor_->inGroup(slot)) fn(slot);
}

void Recordset::Delete(AffectEnum affect)
{
    requireWritable();
    // An edit in progress is dropped, not committed. Deleting the current row during AddNew only
    // abandons the add, then seeks back to the abandoned slot.
    if (cursor_->edit.mode != adEditNone) {
        const bool adding = cursor_->edit.mode == adEditAdd;
        const std::uint32_t slot = cursor_->edit.slot;
        cancelEdit();
        if (adding && affect == adAffectCurrent) {
            cursor_->seekSlot(slot);
            return;
        }
    }
    // The generation advances before any row is stamped, so only rows this call deletes carry the
    // new stamp.
    store_->nextAffectedGeneration();
    if (affect == adAffectCurrent) {
        const std::uint32_t slot = requireCurrent();
        if (store_->row(slot).state == RowState::Deleted) err::rowDeleted();
        deleteSlot(slot);
        return;
    }
    forEachAffected(affect, [&](std::uint32_t slot) {
        const RowState state = store_->row(slot).state;
        if (state != RowState::Deleted && state != RowState::Removed) deleteSlot(slot);
    });
}

// Unlike requireCurrent, this accepts a Removed current row.
std::uint32_t Recordset::requireCurrentForBatch() const
{
    requireOpen();
    cursor_->sync();
    if (!cursor_->onRow()) err::noCurrentRecord();
    return cursor_->currentSlot();
}

void Recordset::UpdateBatch(AffectEnum affect)
{
    requireOpen();
    // The edit in progress is committed first, so it becomes part of the batch.
    leaveRow();
    store_->nextAffectedGeneration();
    forEachAffected(affect, [&](std::uint32_t slot) {
        const auto& info = store_->row(slot);
        // Rows with a pending change are committed, and so are Unmodified or Removed rows that
        // carry a conflict mark.
        if (info.state != RowState::Unmodified && info.state != RowState::Removed) store_->commit(slot);
        else if (info.conflict != 0) store_->commit(slot);
    });
}

void Recordset::CancelBatch(AffectEnum affect)
{
    requireOpen();
    // Unlike UpdateBatch, an edit in progress is discarded, and an abandoned AddNew row is
    // removed.
    cancelEdit();
    store_->nextAffectedGeneration();
    bool restored = false;
    forEachAffected(affect, [&](std::uint32_t slot) {
        const auto& info = store_->row(slot);
        if (info.state == RowState::Unmodified || info.state == RowState::Removed) {
            if (info.conflict != 0) store_->cancel(slot);
            return;
        }
        // restored becomes true only when a Modified or Deleted row is cancelled; dropping new
        // rows alone does not set it.
        restored = restored || info.state != RowState::New;
        store_->cancel(slot);
    });
    // Rows that come back (undeleted, or with other values to sort by) need every view rebuilt;
    // a single row stays where the cursor is.
    if (affect != adAffectCurrent && restored) ++store_->batchEpoch;
}

RecordsetRef Recordset::Clone(LockTypeEnum lockType)
{
    requireOpen();
    // The edit is committed first so the clone sees it. The clone gets a fresh cursor with no
    // filter or sort, and sortText_ is not copied. adLockUnspecified means the clone inherits this
    // recordset's lock type.
    leaveRow();
    auto clone = Create();
    clone->store_ = store_;
    clone->cursor_ = std::make_unique<CursorView>(store_);
    clone->cursorType_ = cursorType_;
    clone->lockType_ = lockType == adLockUnspecified ? lockType_ : lockType;
    clone->maxRecords_ = maxRecords_;
    return clone;
}

// ---- Data layer --------------------------------------------------------------------------------

bool Recordset::LoadRow(std::span<const Variant> values)
{
    requireOpen();
    if (values.size() != static_cast<std::size_t>(fieldCount())) err::invalidArgument();
    // The limit counts every slot, Removed and new rows included. For example, with MaxRecords 2
    // and two slots present, the call returns false and adds nothing.
    if (maxRecords_ > 0 && store_->slotCount() >= static_cast<std::uint32_t>(maxRecords_)) return false;
    store_->loadRow(values);
    return true;
}

bool Recordset::LoadRow(std::vector<Variant>&& values)
{
    requireOpen();
    if (values.size() != static_cast<std::size_t>(fieldCount())) err::invalidArgument();
    if (maxRecords_ > 0 && store_->slotCount() >= static_cast<std::uint32_t>(maxRecords_)) return false;
    // The vector is passed as a span of non-const Variants, selecting the store's overload for
    // mutable values.
    store_->loadRow(std::span<Variant>(values));
    return true;
}

std::vector<PendingChange> Recordset::PendingChanges() const
{
    requireOpen();
    std::vector<PendingChange> out;
    // Scans every slot regardless of filter or sort; Unmodified and Removed rows are skipped.
    // Bookmarks are built exactly as Bookmark builds them.
    for (std::uint32_t slot = 0; slot < store_->slotCount(); ++slot) {
        const RowState state = store_->row(slot).state;
        const Variant bookmark(static_cast<double>(slot) + 1.0);
        if (state == RowState::New) out.push_back({bookmark, adRecNew});
        else if (state == RowState::Modified) out.push_back({bookmark, adRecModified});
        else if (state == RowState::Deleted) out.push_back({bookmark, adRecDeleted});
    }
    return out;
}

Variant Recordset::ValueAt(const Variant& bookmark, int field) const
{
    const std::uint32_t slot = liveSlotOfBookmark(bookmark);
    // Reads the stored cells and ignores any edit buffer. The field goes through fields_.Item, so
    // a bad index raises there.
    return store_->cellsOf(slot)[fields_.Item(field).Index()];
}

Variant Recordset::OriginalValueAt(const Variant& bookmark, int field) const
{
    const std::uint32_t slot = liveSlotOfBookmark(bookmark);
    const int index = fields_.Item(field).Index();
    if (store_->row(slot).state == RowState::New) return Variant();
    return store_->originalsOf(slot)[index];
}

std::int32_t Recordset::StatusAt(const Variant& bookmark) const
{
    return store_->statusBits(liveSlotOfBookmark(bookmark));
}

void Recordset::setCommittedValueAt(const Variant& bookmark, int field, const Variant& value)
{
    const std::uint32_t slot = liveSlotOfBookmark(bookmark);
    const int index = fields_.Item(field).Index();
    // The value is written to the originals (when the row has them), to an edit buffer on this
    // row, and to the cells. This keeps it from appearing as a change, and a later commitEdit will
    // not overwrite it with a stale buffered value. The row state is left unchanged.
    Variant converted = data_detail::toFieldValue(fieldDef(index), value, true);
    auto& info = store_->row(slot);
    if (info.original != data_detail::RowInfo::kNoOriginal) store_->originals[info.original][index] = converted;
    auto& edit = cursor_->edit;
    if (edit.mode != adEditNone && edit.slot == slot) edit.buffer[static_cast<std::size_t>(index)] = converted;
    store_->cellsOf(slot)[index] = std::move(converted);
}

void Recordset::CommitRow(const Variant& bookmark)
{
    const std::uint32_t slot = liveSlotOfBookmark(bookmark);
    // An edit on this row is committed first so that the buffered values are part of what is
    // committed.
    if (cursor_->edit.mode != adEditNone && cursor_->edit.slot == slot) commitEdit();
    store_->nextAffectedGeneration();
    store_->commit(slot);
}

void Recordset::setConflictStatus(const Variant& bookmark, std::int32_t statusBits)
{
    const std::uint32_t slot = liveSlotOfBookmark(bookmark);
    // Only the conflict bits are kept; passing 0 clears the mark that adFilterConflictingRecords
    // and UpdateBatch look at.
    store_->row(slot).conflict = statusBits & adRecConflictBits;
    store_->logChange(slot);
}

RecordsetRef VarToRecordsetRef(const Variant& v) { return v.objectAs<Recordset>(); }

} // namespace kv
