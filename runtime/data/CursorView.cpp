/*
 * Keeps one cursor's list of shown slots current against the shared RecordsetStore without
 * rebuilding on every change. rebuild scans all slots, admits those that pass the filter, sorts
 * them, and records the store's slot count, change-log end and batch epoch. sync later compares
 * against those marks: a new epoch forces a full rebuild, new slots are appended when admitted,
 * and change-log entries flip per-slot hidden flags and hiddenCount_. Each move, count and
 * position query calls sync first. Hidden rows are compacted out only by purge, and positions_
 * (slot to index) is rebuilt lazily by seekSlot after anything reorders or shrinks the view.
 */
#include "runtime/data/CursorView.h"

#include <algorithm>

namespace kv::data_detail {

CursorView::CursorView(std::shared_ptr<RecordsetStore> store) : store_(std::move(store))
{
    // rebuild leaves pos_ at 0 even when nothing is shown; with an empty view that reads as both
    // BOF and EOF.
    rebuild(std::nullopt);
}

void CursorView::setFilter(FilterKind kind, int group, std::shared_ptr<const FilterExpression> expr,
                           std::vector<std::uint32_t> bookmarkSlots)
{
    kind_ = kind;
    group_ = group;
    expr_ = std::move(expr);
    bookmarkSet_.clear();
    // The bookmark set is a dense byte array sized to the slot count at this moment. Slots beyond
    // it, including rows added later, are never admitted by this filter.
    if (kind == FilterKind::Bookmarks) {
        bookmarkSet_.assign(store_->slotCount(), 0);
        for (auto slot : bookmarkSlots)
            if (slot < bookmarkSet_.size()) bookmarkSet_[slot] = 1;
    }
    rebuild(std::nullopt);
}

void CursorView::setSort(std::vector<SortKey> keys)
{
    sortKeys_ = std::move(keys);
    rebuild(std::nullopt);
}

// Which rows a view stops showing when their state changes after it was built.
bool CursorView::hiddenNow(std::uint32_t slot) const
{
    const RowState state = store_->row(slot).state;
    // Removed rows are hidden in every view. The pending group also hides rows that return to
    // Unmodified. The affected and conflicting groups keep deleted rows visible, and every other
    // view hides Deleted rows.
    if (state == RowState::Removed) return true;
    if (kind_ == FilterKind::Group) {
        if (group_ == adFilterPendingRecords) return state == RowState::Unmodified;
        if (group_ == adFilterAffectedRecords || group_ == adFilterConflictingRecords) return false;
    }
    return state == RowState::Deleted;
}

// Which rows a view takes in when it is built or when they are added.
bool CursorView::admitted(std::uint32_t slot) const
{
    // Admission is checked only when the view is built or a slot first arrives. A later edit that
    // makes a row match a Text filter does not bring it in until a rebuild.
    if (hiddenNow(slot)) return false;
    const RowInfo& info = store_->row(slot);
    switch (kind_) {
    case FilterKind::None: return true;
    case FilterKind::Text: return expr_->matches(store_->cellsOf(slot));
    case FilterKind::Bookmarks: return slot < bookmarkSet_.size() && bookmarkSet_[slot];
    case FilterKind::Group:
        // Affected means the row was stamped in the store's current affected generation; rows from
        // older generations drop out.
        if (group_ == adFilterAffectedRecords) return info.affected == store_->affectedGeneration;
        if (group_ == adFilterConflictingRecords) return info.conflict != 0;
        return true;
    }
    return true;
}

bool CursorView::inGroup(std::uint32_t slot) const
{
    // Differs from admitted in keeping Deleted rows and in testing the pending group directly, so
    // rows deleted but not yet dropped still count for adAffectGroup.
    const RowInfo& info = store_->row(slot);
    if (info.state == RowState::Removed) return false;
    switch (kind_) {
    case FilterKind::None: return true;
    case FilterKind::Text: return expr_->matches(store_->cellsOf(slot));
    case FilterKind::Bookmarks: return slot < bookmarkSet_.size() && bookmarkSet_[slot];
    case FilterKind::Group:
        if (group_ == adFilterPendingRecords) return info.state != RowState::Unmodified;
        if (group_ == adFilterAffectedRecords) return info.affected == store_->affectedGeneration;
        if (group_ == adFilterConflictingRecords) return info.conflict != 0;
        return true;
    }
    return true;
}

void CursorView::rebuild(std::optional<std::uint32_t> keep)
{
    const std::uint32_t slots = store_->slotCount();
    view_.clear();
    // The flags start from zero and hiddenCount_ is reset because admitted already excluded every
    // hidden row.
    slotFlags_.assign(slots, 0);
    for (std::uint32_t slot = 0; slot < slots; ++slot)
        if (admitted(slot)) {
            view_.push_back(slot);
            slotFlags_[slot] = kInView;
        }
    sortView();
    hiddenCount_ = 0;
    knownSlots_ = slots;
    seenLog_ = store_->logEnd();
    seenBatch_ = store_->batchEpoch;
    positionsValid_ = false;
    pos_ = 0;
    if (keep) seekSlot(*keep);
}

// stable_sort keeps slot order among equal keys, since the view was filled in ascending slot
// order. Rows added later by sync or appendOwn go to the end unsorted.
void CursorView::sortView()
{
    if (sortKeys_.empty()) return;
    const RecordsetStore& s = *store_;
    std::stable_sort(view_.begin(), view_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Variant* ra = s.cellsOf(a);
        const Variant* rb = s.cellsOf(b);
        for (const SortKey& key : sortKeys_) {
            const int c = compareForSort(ra[key.field], rb[key.field]);
            if (c != 0) return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
}

void CursorView::addToView(std::uint32_t slot)
{
    if (slotFlags_.size() <= slot) slotFlags_.resize(std::size_t(slot) + 1, 0);
    view_.push_back(slot);
    slotFlags_[slot] = kInView;
    // Appending shifts no earlier index, so a valid slot-to-index map only needs the new entry.
    if (positionsValid_) {
        if (positions_.size() <= slot) positions_.resize(std::size_t(slot) + 1, -1);
        positions_[slot] = static_cast<std::int64_t>(view_.size() - 1);
    }
}

void CursorView::sync()
{
    RecordsetStore& s = *store_;
    // A new batch epoch invalidates everything, so a rebuild replaces both the arrival scan and
    // the log replay. The current slot is kept when it is still shown.
    if (s.batchEpoch != seenBatch_) {
        rebuild(onRow() ? std::optional<std::uint32_t>(currentSlot()) : std::nullopt);
        return;
    }
    if (s.slotCount() > knownSlots_) {
        const bool wasEmpty = view_.empty();
        slotFlags_.resize(s.slotCount(), 0);
        // A few rows arriving in an empty view (a chapter just filled) get their room at once.
        const std::size_t arriving = s.slotCount() - knownSlots_;
        if (wasEmpty && arriving <= 256) view_.reserve(arriving);
        for (std::uint32_t slot = knownSlots_; slot < s.slotCount(); ++slot)
            if (admitted(slot)) addToView(slot);
        knownSlots_ = s.slotCount();
        // Only an empty view is moved to the first row; a cursor already on a row stays where it
        // is.
        if (wasEmpty && !view_.empty()) pos_ = 0;   // rows arriving in an empty view: at the first
    }
    if (seenLog_ == s.logEnd()) return;
    // The store has discarded log entries this view never saw, so a full recount over the view
    // stands in for replaying them.
    if (seenLog_ < s.logBase) {
        recountHidden();
    } else {
        // Replay starts at the first unseen entry: with logBase 100 and seenLog_ 103 it starts at
        // changeLog[3]. Slots not in the view are skipped.
        for (std::size_t i = static_cast<std::size_t>(seenLog_ - s.logBase); i < s.changeLog.size(); ++i) {
            const std::uint32_t slot = s.changeLog[i];
            if (slot >= knownSlots_ || !(slotFlags_[slot] & kInView)) continue;
            const bool hidden = hiddenNow(slot);
            const bool counted = (slotFlags_[slot] & kHidden) != 0;
            // Flags change only when a slot's hidden status actually flips, so several log entries
            // for one slot never count it twice.
            if (hidden == counted) continue;
            slotFlags_[slot] = static_cast<std::uint8_t>(kInView | (hidden ? kHidden : 0));
            if (hidden) ++hiddenCount_;
            else --hiddenCount_;
        }
    }
    seenLog_ = s.logEnd();
}

void CursorView::recountHidden()
{
    hiddenCount_ = 0;
    for (auto slot : view_) {
        const bool hidden = hiddenNow(slot);
        slotFlags_[slot] = static_cast<std::uint8_t>(kInView | (hidden ? kHidden : 0));
        hiddenCount_ += hidden;
    }
}

void CursorView::purge(bool dropCurrent)
{
    if (hiddenCount_ == 0) return;
    // Compacts in place and shifts the position left once for each removed row before it. For
    // example, [a,b,c,d] at c with b hidden becomes [a,c,d] at index 1. With dropCurrent, a hidden
    // current row is removed as well and the same index lands on the row after it.
    const std::int64_t current = pos_;
    std::int64_t newPos = pos_;
    std::size_t out = 0;
    for (std::size_t i = 0; i < view_.size(); ++i) {
        const std::uint32_t slot = view_[i];
        const bool keepHidden = !dropCurrent && static_cast<std::int64_t>(i) == current;
        if ((slotFlags_[slot] & kHidden) && !keepHidden) {
            slotFlags_[slot] = 0;
            if (static_cast<std::int64_t>(i) < current) --newPos;
            continue;
        }
        view_[out++] = slot;
    }
    view_.resize(out);
    pos_ = std::clamp<std::int64_t>(newPos, -1, static_cast<std::int64_t>(view_.size()));
    hiddenCount_ = 0;
    // A hidden current row kept by purge(false) is the only hidden row left, so the count restarts
    // at 1.
    if (onRow() && (slotFlags_[currentSlot()] & kHidden)) hiddenCount_ = 1;
    positionsValid_ = false;
}

bool CursorView::bof()
{
    sync();
    if (pos_ < 0) return true;
    // With nothing visible the cursor is at BOF and EOF, except while it still sits on a current
    // row that just became hidden.
    return noVisibleRows() && !currentHidden();
}

bool CursorView::eof()
{
    sync();
    if (pos_ >= static_cast<std::int64_t>(view_.size())) return true;
    return noVisibleRows() && !currentHidden();
}

void CursorView::moveFirst()
{
    sync();
    // Skips hidden rows. When every row is hidden, p ends at size, which is EOF.
    std::int64_t p = 0;
    while (p < static_cast<std::int64_t>(view_.size()) && (slotFlags_[view_[p]] & kHidden)) ++p;
    pos_ = p;
}

void CursorView::moveLast()
{
    sync();
    std::int64_t p = static_cast<std::int64_t>(view_.size()) - 1;
    while (p >= 0 && (slotFlags_[view_[p]] & kHidden)) --p;
    pos_ = p;
    if (p < 0) pos_ = static_cast<std::int64_t>(view_.size());   // nothing visible: at EOF (and BOF)
}

void CursorView::moveNext()
{
    sync();
    std::int64_t p = pos_ + 1;
    while (p < static_cast<std::int64_t>(view_.size()) && (slotFlags_[view_[p]] & kHidden)) ++p;
    // From EOF, p starts past the end, so the cursor stays at EOF.
    pos_ = std::min<std::int64_t>(p, static_cast<std::int64_t>(view_.size()));
}

void CursorView::movePrevious()
{
    sync();
    // The min makes a move from EOF start at the last index.
    std::int64_t p = std::min<std::int64_t>(pos_, static_cast<std::int64_t>(view_.size())) - 1;
    while (p >= 0 && (slotFlags_[view_[p]] & kHidden)) --p;
    pos_ = std::max<std::int64_t>(p, -1);
}

void CursorView::moveBy(std::int64_t n)
{
    sync();
    // Each step syncs and skips hidden rows. Steps left over at BOF or EOF are dropped: moving 5
    // with only 2 rows ahead ends at EOF.
    while (n > 0 && pos_ < static_cast<std::int64_t>(view_.size())) { moveNext(); --n; }
    while (n < 0 && pos_ >= 0) { movePrevious(); ++n; }
}

std::int32_t CursorView::recordCount()
{
    sync();
    // Hidden rows still in the list, a hidden current row included, are left out of the count.
    return static_cast<std::int32_t>(view_.size() - hiddenCount_);
}

std::int32_t CursorView::absolutePosition()
{
    sync();
    if (noVisibleRows() && !currentHidden()) return adPosUnknown;
    if (pos_ < 0) return adPosBOF;
    if (pos_ >= static_cast<std::int64_t>(view_.size())) return adPosEOF;
    if (currentHidden()) return adPosUnknown;
    // The number must count only visible rows before the current one, so hidden rows are compacted
    // out first, keeping the current row. The result is 1-based.
    purge(false);
    return static_cast<std::int32_t>(pos_ + 1);
}

bool CursorView::setAbsolutePosition(std::int32_t position)
{
    sync();
    // Purging every hidden row first makes the given number index visible rows only. An
    // out-of-range number returns false and moves no further.
    purge(true);
    if (position < 1 || position > static_cast<std::int64_t>(view_.size())) return false;
    pos_ = position - 1;
    return true;
}

bool CursorView::seekSlot(std::uint32_t slot)
{
    // Hidden rows cannot be sought. The slot-to-index map is built in one pass on first need,
    // after which each lookup is constant time.
    if (!store_->validSlot(slot) || hiddenNow(slot)) return false;
    if (!positionsValid_) {
        positions_.assign(store_->slotCount(), -1);
        for (std::size_t i = 0; i < view_.size(); ++i) positions_[view_[i]] = static_cast<std::int64_t>(i);
        positionsValid_ = true;
    }
    if (slot >= positions_.size() || positions_[slot] < 0) return false;
    pos_ = positions_[slot];
    return true;
}

void CursorView::appendOwn(std::uint32_t slot)
{
    sync();   // takes in other new rows first; the own row may already be there
    // The own row joins the view whatever the filter, unless sync already admitted it. Raising
    // knownSlots_ keeps the next sync from scanning this slot again.
    if (!(slot < slotFlags_.size() && (slotFlags_[slot] & kInView))) addToView(slot);
    knownSlots_ = std::max(knownSlots_, slot + 1);
    positionsValid_ = false;
    seekSlot(slot);
}

} // namespace kv::data_detail
