#pragma once
// The dataset the client screens put on their forms: the client dataset base with
//  - an ID column that new rows fill with temporary negative numbers (-1, -2, ... per dataset),
//    carried down into the rows of nested details;
//  - edit, insert and delete permissions, refused silently (EAbort: no message, the state stays);
//  - a mask that switches its dataset events (and the permission checks that go with them) off;
//  - the master-detail care nested recordsets need: a detail change marks its master modified, a
//    detail insert under a master that is itself inserting posts the master first, a new master row
//    gets an empty chapter for its details, and an empty master gets a blank row for a moment while
//    its details are bound again.
//
// The published properties keep their component names without the leading underscore
// (`_IDFieldName` is IDFieldName), because C++ reserves names that begin with "_" and a capital.

#include "platform/dataset/TCustomClientDatasetBR.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TClientDatasetBR;

using TClientDataSetBRNotifyEvent = std::function<void(TClientDatasetBR& DataSet)>;

// The bits of EventMask: a set bit lets the event (and its permission check) run.
namespace client_dataset_events {
inline constexpr std::uint32_t AfterCancel = 1u << 0;
inline constexpr std::uint32_t BeforeCancel = 1u << 1;
inline constexpr std::uint32_t AfterClose = 1u << 2;
inline constexpr std::uint32_t BeforeClose = 1u << 3;
inline constexpr std::uint32_t AfterDelete = 1u << 4;
inline constexpr std::uint32_t BeforeDelete = 1u << 5;   // with the _CanDelete check
inline constexpr std::uint32_t AfterEdit = 1u << 6;
inline constexpr std::uint32_t BeforeEdit = 1u << 7;     // with the _CanEdit check
inline constexpr std::uint32_t AfterInsert = 1u << 8;
inline constexpr std::uint32_t BeforeInsert = 1u << 9;   // with the _CanInsert check
inline constexpr std::uint32_t AfterOpen = 1u << 10;
inline constexpr std::uint32_t BeforeOpen = 1u << 11;
inline constexpr std::uint32_t AfterPost = 1u << 12;
inline constexpr std::uint32_t BeforePost = 1u << 13;
inline constexpr std::uint32_t BeforeRefresh = 1u << 14; // no refresh here: kept for the numbering
inline constexpr std::uint32_t AfterRefresh = 1u << 15;
inline constexpr std::uint32_t AfterScroll = 1u << 16;
inline constexpr std::uint32_t BeforeScroll = 1u << 17;
inline constexpr std::uint32_t CalcFields = 1u << 18;
inline constexpr std::uint32_t All = 0x7FFFF;
} // namespace client_dataset_events

class TClientDatasetBR : public TCustomClientDatasetBR {
public:
    TClientDatasetBR() = default;
    ~TClientDatasetBR() override;

    // ---- Published properties -----------------------------------------------------------------
    // The ID column (`_IDFieldName`) and the table behind the dataset (`_TableName`, for the
    // dataset's users); both are stored trimmed and in upper case.
    const std::string& IDFieldName() const noexcept { return idFieldName_; }
    void setIDFieldName(std::string_view name);
    const std::string& TableName() const noexcept { return tableName_; }
    void setTableName(std::string_view name);
    // `_WithID`: the dataset numbers new rows itself; off, OnRequireID is asked to fill the ID.
    bool WithID() const noexcept { return withID_; }
    void setWithID(bool value) { withID_ = value; }
    // `_CanCopyRecord` is kept for the dataset's users; `_CanEdit`, `_CanDelete` and `_CanInsert`
    // refuse editing and deleting of stored rows and inserting (a row inserted since it was read
    // can always be edited and deleted).
    bool CanCopyRecord() const noexcept { return canCopyRecord_; }
    void setCanCopyRecord(bool value) { canCopyRecord_ = value; }
    bool CanEdit() const noexcept { return canEdit_; }
    void setCanEdit(bool value) { canEdit_ = value; }
    bool CanDelete() const noexcept { return canDelete_; }
    void setCanDelete(bool value) { canDelete_ = value; }
    bool CanInsert() const noexcept { return canInsert_; }
    void setCanInsert(bool value) { canInsert_ = value; }
    // `_OnRequireID`
    TClientDataSetBRNotifyEvent OnRequireID;

    // ---- Events on and off --------------------------------------------------------------------
    std::uint32_t EventMask() const noexcept { return eventMask_; }
    // Answers the previous mask, so that a caller can put it back.
    std::uint32_t SetEventMask(std::uint32_t mask);

    // True after a post or delete since the last open (the dataset's own blank row aside).
    bool Changed() const noexcept { return changed_; }

    // ---- Sorting and bookmarks ----------------------------------------------------------------
    // Sorts the rows by one data field through the recordset's Sort and stays on the current
    // record; an empty name goes back to the recordset's own order. Answers false, changing
    // nothing, for a field that cannot be sorted on (calculated, lookup, a column the recordset
    // cannot name, a chapter). A pending edit is posted (or cancelled) first.
    bool SortBy(std::string_view fieldName, bool descending = false);
    // The field SortBy last sorted on ("" for none) and its direction.
    const std::string& SortFieldName() const noexcept { return sortField_; }
    bool SortDescending() const noexcept { return sortDescending_; }
    // A bookmark of a record that no longer exists is ignored without an error.
    void GotoBookmark(const TBookmark& bookmark) override;

protected:
    // Asks OnRequireID to fill the ID of the new row (`_WithID` off).
    virtual void RequireID();
    // Numbers the new row (or asks for its ID) and copies the IDs of its masters into it.
    void AssignTemporaryId();
    // Puts the master of a nested detail into edit mode with its row marked modified, so that the
    // detail's changes are saved with it.
    void MarkMasterModified();

    void AfterActivate() override;
    void CreateDefaultFields() override;
    bool CanWriteField(const TField& field) const override;
    bool EventEnabled(const TDataSetNotifyEvent& event) const override;

    void DoBeforeOpen() override;
    void DoBeforeInsert() override;
    void DoAfterInsert() override;
    void DoBeforeEdit() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;
    void DoAfterPost() override;
    void DoBeforeScroll() override;
    void DoAfterScroll() override;
    void DoOnNewRecord() override;

private:
    bool eventOn(std::uint32_t bit) const noexcept { return (eventMask_ & bit) != 0; }
    bool rowIsNew() const;
    void postInsertingMaster(TCustomClientDatasetBR& master);
    void removeFieldsWithoutColumns();
    void showDetailText(TField& field);
    void bindDetailsAgain();
    void insertBlankRow();
    void deleteBlankRow();
    void giveNewRowItsChapters();
    RecordsetRef emptyChapterFor(const TField& chapterField) const;
    std::vector<TCustomClientDatasetBR*> detailsOf(const TField& chapterField) const;
    void followMasterRow();

    std::string idFieldName_;
    std::string tableName_;
    bool withID_ = false;
    bool canCopyRecord_ = true;
    bool canEdit_ = true;
    bool canDelete_ = true;
    bool canInsert_ = true;

    std::uint32_t eventMask_ = client_dataset_events::All;
    int temporaryId_ = 0;   // never reset: a dataset's temporary IDs stay unique while it lives
    bool changed_ = false;
    bool internalInsert_ = false;
    bool blankRowPosted_ = false;
    bool masterOpening_ = false;   // this detail is being bound again by its master's open
    std::string sortField_;
    bool sortDescending_ = false;
    // Persistent fields taken out of the list because the recordset has no column for them; they
    // stay alive, so that pointers the form keeps to them stay valid.
    std::vector<std::unique_ptr<TField>> removedFields_;
};

} // namespace kv
