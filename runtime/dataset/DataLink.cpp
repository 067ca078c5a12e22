/*
 * Implements the link side of data-source notifications: registering in a TDataSource's link list,
 * tracking whether the dataset is active or editing, and keeping a window of bufferCount_ records
 * that starts at record firstRecNo_. The source calls dataEvent, which drops the active-record
 * override and any cached rows the event makes stale, then calls the virtual notifications.
 * setActiveRecord reads a window row lazily by bookmark and points the dataset at it through
 * setRowOverride. That override holds a pointer into rows_, so it is cleared whenever the link is
 * destroyed or changes source.
 */
#include "runtime/dataset/DataLink.h"

#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/DataSource.h"

#include <algorithm>

namespace kv {

TDataLink::~TDataLink()
{
    // The dataset's row override points at calcValues inside this link's rows_, so it must not
    // outlive the link.
    if (activeOverride_ && DataSet()) DataSet()->setRowOverride(std::nullopt);
    // Leaving the source's list stops it from calling dataEvent on a destroyed link.
    if (source_) std::erase(source_->links_, this);
}

void TDataLink::setDataSource(TDataSource* source)
{
    if (source == source_) return;
    if (activeOverride_ && DataSet()) DataSet()->setRowOverride(std::nullopt);
    activeOverride_.reset();
    if (source_) std::erase(source_->links_, this);
    source_ = source;
    if (source_) source_->links_.push_back(this);
    // Reports ActiveChanged only when the new source's dataset differs in activity from the old
    // one.
    updateState();
}

TDataSet* TDataLink::DataSet() const noexcept { return source_ ? source_->DataSet() : nullptr; }

bool TDataLink::Edit()
{
    TDataSet* dataSet = DataSet();
    // Only dsBrowse is switched to edit. editing_ changes only when the dataset's deUpdateState
    // reaches this link, so the answer reflects whatever state that produced.
    if (active_ && dataSet->State() == dsBrowse) dataSet->Edit();
    return editing_;
}

void TDataLink::UpdateRecord()
{
    if (TDataSet* dataSet = DataSet(); active_ && editing_) dataSet->UpdateRecord();
}

void TDataLink::sourceGone()
{
    source_ = nullptr;
    activeOverride_.reset();
    updateState();
}

void TDataLink::updateState()
{
    TDataSet* dataSet = DataSet();
    const bool active = dataSet && dataSet->Active();
    const bool editing = active && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
    // A change of activity rebuilds the window from record 1 and takes the new editing flag
    // without calling EditingChanged. EditingChanged is reported only while activity stays the
    // same.
    if (active != active_) {
        active_ = active;
        editing_ = editing;
        activeOverride_.reset();
        rows_.clear();
        firstRecNo_ = 1;
        updateWindow();
        ActiveChanged();
    } else if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::dataEvent(TDataEvent event, const void* info)
{
    switch (event) {
    case deUpdateState:
        activeOverride_.reset();
        updateState();
        break;
    case deFieldChange:
        // updating_ is set while UpdateData runs, so a control that writes fields is not told
        // about its own assignments.
        if (!updating_) RecordChanged(static_cast<TField*>(const_cast<void*>(info)));
        break;
    case deRecordChange:
        activeOverride_.reset();
        // Keeps the window size but forgets every cached row, because the record contents may have
        // changed.
        rows_.assign(rows_.size(), std::nullopt);
        if (!updating_) RecordChanged(nullptr);
        break;
    case deDataSetChange: case deLayoutChange:
        activeOverride_.reset();
        rows_.assign(rows_.size(), std::nullopt);
        updateWindow();
        event == deLayoutChange ? LayoutChanged() : DataSetChanged();
        break;
    case deDataSetScroll: {
        activeOverride_.reset();
        const int oldFirst = firstRecNo_;
        updateWindow();
        // Rows still inside the window keep what was read for them.
        const int shift = firstRecNo_ - oldFirst;
        std::vector<std::optional<WindowRow>> moved(rows_.size());
        for (int i = 0; i < int(rows_.size()); ++i) {
            const int from = i + shift;
            if (from >= 0 && from < int(rows_.size())) moved[std::size_t(i)] = std::move(rows_[std::size_t(from)]);
        }
        rows_ = std::move(moved);
        DataSetScrolled(*static_cast<const int*>(info));
        break;
    }
    case deUpdateRecord:
        updating_ = true;
        // updating_ is restored before the exception propagates, so later field changes are still
        // reported.
        try {
            UpdateData();
        } catch (...) {
            updating_ = false;
            throw;
        }
        updating_ = false;
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    default:
        break;
    }
}

void TDataLink::setBufferCount(int count)
{
    // A window always has at least one row.
    if (count < 1) count = 1;
    if (count == bufferCount_) return;
    bufferCount_ = count;
    activeOverride_.reset();
    rows_.assign(std::size_t(count), std::nullopt);
    updateWindow();
}

// Keeps the current record inside the window, moving the window as little as possible, and keeps
// the window full when there are enough records.
void TDataLink::updateWindow()
{
    rows_.resize(std::size_t(bufferCount_));
    if (!active_) return;
    TDataSet* dataSet = DataSet();
    const int count = dataSet->RecordCount();
    const int current = dataSet->RecNo();
    if (current > 0 && current < firstRecNo_) firstRecNo_ = current;
    if (current >= firstRecNo_ + bufferCount_) firstRecNo_ = current - bufferCount_ + 1;
    // This keeps the window full near the end. With 10 records it starts no later than 8; with
    // only 2 records, 2 - 3 + 1 is 0, which is clamped to 1.
    firstRecNo_ = std::max(1, std::min(firstRecNo_, count - bufferCount_ + 1));
}

int TDataLink::RecordCount() const
{
    if (!active_) return 0;
    // For example, with 10 records, firstRecNo_ 9 and bufferCount_ 3, the window holds 2 records.
    return std::clamp(DataSet()->RecordCount() - firstRecNo_ + 1, 0, bufferCount_);
}

int TDataLink::currentIndex() const
{
    const int current = active_ ? DataSet()->RecNo() : 0;
    if (current > 0) return current - firstRecNo_;
    // A record being inserted is in none of the window's rows.
    return active_ && DataSet()->State() == dsInsert ? -1 : 0;
}

int TDataLink::ActiveRecord() const { return activeOverride_ ? *activeOverride_ : currentIndex(); }

void TDataLink::setActiveRecord(int index)
{
    if (!active_) return;
    TDataSet* dataSet = DataSet();
    // Choosing the current record's index, including -1 while inserting, removes the override so
    // the dataset reads its own current record again.
    if (index == currentIndex()) {
        activeOverride_.reset();
        dataSet->setRowOverride(std::nullopt);
        return;
    }
    if (index < 0 || index >= RecordCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto& row = rows_[std::size_t(index)];
    // A row is read once per window position: its bookmark comes from its record number, and its
    // calculated values are computed then.
    if (!row) {
        WindowRow fresh{dataSet->bookmarkAtRecNo(firstRecNo_ + index), {}};
        dataSet->calculateRow(fresh.bookmark, fresh.calcValues);
        row = std::move(fresh);
    }
    activeOverride_ = index;
    dataSet->setRowOverride(TDataSet::RowOverride{row->bookmark, &row->calcValues});
}

} // namespace kv
