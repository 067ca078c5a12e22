#pragma once
// The cursor of one recordset over the shared rows: its filter and sort, the ordered list of slots
// it shows (the view) and its position in that list. Rows that become hidden (deleted, or dropped
// for good) stay in the list and are skipped by moves and left out of counts; they are taken out
// only when a position number has to be computed, so deleting while walking stays linear.

#include "runtime/data/FilterExpression.h"
#include "runtime/data/RecordsetStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kv::data_detail {

struct SortKey {
    int field;
    bool descending;
};

enum class FilterKind { None, Text, Group, Bookmarks };

// An edit in progress on the current row: the row's values with the assignments made so far.
struct EditState {
    EditModeEnum mode = adEditNone;
    std::uint32_t slot = 0;
    std::vector<Variant> buffer;
    std::optional<std::uint32_t> beforeAdd;   // the current row before AddNew
};

class CursorView {
public:
    EditState edit;
    Variant filterValue = Variant(std::int32_t(adFilterNone));   // the Filter as set

    explicit CursorView(std::shared_ptr<RecordsetStore> store);

    RecordsetStore& store() const { return *store_; }
    const std::shared_ptr<RecordsetStore>& storeRef() const { return store_; }

    // Filter and sort (the caller parses them); each rebuilds the view and moves to its first row.
    void setFilter(FilterKind kind, int group, std::shared_ptr<const FilterExpression> expr,
                   std::vector<std::uint32_t> bookmarkSlots);
    void setSort(std::vector<SortKey> keys);
    FilterKind filterKind() const noexcept { return kind_; }
    int filterGroup() const noexcept { return group_; }

    // Whether a row belongs to the filter's group (deleted rows included, dropped rows not): the
    // rows adAffectGroup acts on and Save writes.
    bool inGroup(std::uint32_t slot) const;

    // Brings the view up to date with changes made through other cursors.
    void sync();
    // Builds the view anew; stays on `keep` when it is shown, else goes to the first row.
    void rebuild(std::optional<std::uint32_t> keep);

    bool onRow() const noexcept { return pos_ >= 0 && pos_ < static_cast<std::int64_t>(view_.size()); }
    std::uint32_t currentSlot() const { return view_[static_cast<std::size_t>(pos_)]; }
    bool currentHidden() const { return onRow() && hiddenNow(currentSlot()); }
    bool bof();
    bool eof();
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves n visible rows from the current one (or from the first / last); ends at BOF or EOF.
    void moveBy(std::int64_t n);
    std::int32_t recordCount();
    std::int32_t absolutePosition();
    bool setAbsolutePosition(std::int32_t position);
    // Moves to the row of `slot` when the view shows it.
    bool seekSlot(std::uint32_t slot);
    // A row this cursor added: shown at the end whatever the filter, and made current.
    void appendOwn(std::uint32_t slot);
    // Goes to the row shown before position 0 (BOF) or after the last (EOF).
    void toBof() { pos_ = -1; }

private:
    bool hiddenNow(std::uint32_t slot) const;
    bool admitted(std::uint32_t slot) const;
    bool noVisibleRows() const { return view_.size() - hiddenCount_ == 0; }
    void addToView(std::uint32_t slot);
    void recountHidden();
    // Takes hidden rows out of the view; the current one too when `dropCurrent`.
    void purge(bool dropCurrent);
    void sortView();

    static constexpr std::uint8_t kInView = 1;
    static constexpr std::uint8_t kHidden = 2;

    std::shared_ptr<RecordsetStore> store_;
    FilterKind kind_ = FilterKind::None;
    int group_ = 0;
    std::shared_ptr<const FilterExpression> expr_;
    std::vector<std::uint8_t> bookmarkSet_;   // by slot: 1 when the bookmark filter names it
    std::vector<SortKey> sortKeys_;

    std::vector<std::uint32_t> view_;
    std::int64_t pos_ = -1;
    std::vector<std::uint8_t> slotFlags_;     // kInView | kHidden, by slot
    std::size_t hiddenCount_ = 0;
    std::uint32_t knownSlots_ = 0;
    std::uint64_t seenLog_ = 0;
    std::uint64_t seenBatch_ = 0;
    std::vector<std::int64_t> positions_;     // by slot: index in view_, or -1
    bool positionsValid_ = false;
};

} // namespace kv::data_detail
