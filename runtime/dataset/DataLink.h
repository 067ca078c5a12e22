#pragma once
// TDataLink: what a data-aware view attaches to a TDataSource to hear about its dataset. Override
// the notifications a view needs. A link also keeps a window of BufferCount records around the
// current one (a grid sets it to its visible row count): ActiveRecord is the index of the current
// record in that window, and setting it to another index makes the dataset's fields read that row
// until it is set back. Rows are read from the recordset on demand, by bookmark, and only the rows a
// view activates are read (their calculated fields computed once per window position).
//
//   ActiveChanged     the dataset opened or closed (or the link got or lost a dataset)
//   EditingChanged    the dataset entered or left dsEdit / dsInsert
//   DataSetChanged    the records changed as a whole (open, post, cancel, delete, first, last ...)
//   DataSetScrolled   the current record moved by `distance` records (MoveBy)
//   RecordChanged     a field of the current record changed (field), or the record (nullptr)
//   UpdateData        the dataset is about to post: hand over what the control holds
//   CheckBrowseMode   the dataset is about to leave the edit or insert state
//   LayoutChanged     the fields changed

#include "runtime/dataset/DataSetTypes.h"

#include <optional>
#include <vector>

namespace kv {

class TDataSource;

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const noexcept { return source_; }
    void setDataSource(TDataSource* source);
    TDataSet* DataSet() const noexcept;
    bool Active() const noexcept { return active_; }
    bool Editing() const noexcept { return editing_; }
    // Puts the dataset into edit mode when it browses; answers Editing.
    bool Edit();
    // Asks the dataset to collect the controls' data (each link's UpdateData).
    void UpdateRecord();

    int BufferCount() const noexcept { return bufferCount_; }
    void setBufferCount(int count);
    // Records in the window (at most BufferCount).
    int RecordCount() const;
    // -1 while a record is being inserted (it is in none of the window's rows); setting it back to
    // -1 then reads the record being inserted again.
    int ActiveRecord() const;
    void setActiveRecord(int index);

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    virtual void LayoutChanged() { DataSetChanged(); }

private:
    friend class TDataSource;
    void dataEvent(TDataEvent event, const void* info);
    void sourceGone();
    void updateState();
    void updateWindow();
    int currentIndex() const;

    TDataSource* source_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool updating_ = false;
    int bufferCount_ = 1;
    int firstRecNo_ = 1;    // record number shown in window row 0
    std::optional<int> activeOverride_;
    // Per window row, filled when the row is first activated.
    struct WindowRow {
        Variant bookmark;
        std::vector<Variant> calcValues;
    };
    std::vector<std::optional<WindowRow>> rows_;
};

} // namespace kv
