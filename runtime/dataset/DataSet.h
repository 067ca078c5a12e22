#pragma once
// TDataSet: the dataset the screens program against, over one of our Recordsets. It owns the
// dataset's fields, keeps the state (DataSetTypes.h), moves the recordset's cursor, holds the edit
// buffer of the current record until Post writes it through (only the fields assigned since Edit or
// Insert), raises the Before/After events in the order of the Delphi data access layer, and tells
// its data sources what changed.
//
// Event order (each step only when it applies):
//   Open        BeforeOpen, [bind fields], OnCalcFields, AfterOpen, AfterScroll (when not empty)
//   Close       BeforeClose, AfterClose (an edit in progress is dropped)
//   First/Last/MoveBy/Locate/GotoBookmark
//               [post or cancel a pending edit], BeforeScroll, [move], OnCalcFields, AfterScroll
//               (MoveBy that cannot move, at Eof or Bof, raises BeforeScroll only)
//   Edit        [post pending], BeforeEdit, OnCalcFields, AfterEdit
//   Insert/Append  [post pending], BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//   Post        BeforePost, [required check, write], OnCalcFields, AfterPost
//   Cancel      BeforeCancel, OnCalcFields, AfterCancel
//   Delete      BeforeDelete, BeforeScroll, [delete], OnCalcFields, AfterDelete, AfterScroll
// A leaving edit is posted when a field was assigned and cancelled otherwise (CheckBrowseMode).
//
// Bof and Eof follow the data access layer, not ADO: the dataset always stands on a record when it
// has any; Bof is set by First (and by moving back past the first record), Eof by Last (and by
// moving past the last one). New records are appended at the end of the recordset (Insert and
// Append differ only in name here). Not thread-safe: a dataset belongs to one thread.

#include "runtime/data/Recordset.h"
#include "runtime/dataset/DataSetTypes.h"
#include "runtime/dataset/Field.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TDataSource;
class TDataLink;

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // The component name; error messages are prefixed with it.
    const std::string& Name() const noexcept { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The recordset the dataset shows; it can be changed only while the dataset is closed.
    const RecordsetRef& Recordset() const noexcept { return recordset_; }
    void setRecordset(RecordsetRef recordset);

    // ---- Activation and state ------------------------------------------------------------------
    void Open();
    void Close();
    bool Active() const noexcept { return state_ != dsInactive; }
    void setActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const noexcept { return state_; }
    // A read-only dataset refuses Edit, Insert, Append and Delete.
    bool ReadOnly() const noexcept { return readOnly_; }
    void setReadOnly(bool value) { readOnly_ = value; }
    bool CanModify() const noexcept { return Active() && !readOnly_; }
    // True when a field was assigned since Edit or Insert.
    bool Modified() const noexcept { return modified_; }

    // ---- Fields --------------------------------------------------------------------------------
    // Adds a persistent field (closed dataset only); the dataset owns it. Answers the field.
    template <class F> F& AddField(std::unique_ptr<F> field) { return static_cast<F&>(addField(std::move(field))); }
    TField& addField(std::unique_ptr<TField> field);
    int FieldCount() const noexcept { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) const;
    TField* FindField(std::string_view name) const noexcept;       // ignoring case; nullptr when absent
    TField& FieldByName(std::string_view name) const;              // EDatabaseError when absent
    // True while the fields were made from the recordset's columns at Open (no persistent fields).
    bool DefaultFields() const noexcept { return defaultFields_; }
    // The dataset's fields form a hierarchy (a chapter column is a field of its own, whose rows a
    // nested dataset shows) rather than a flat list. Set while the dataset is closed, or by a
    // descendant while it makes its default fields; the fields here never flatten a structure, so
    // it tells views and code that walks the fields what kind of dataset they have.
    bool ObjectView() const noexcept { return objectView_; }
    void setObjectView(bool value);

    // ---- Navigation ----------------------------------------------------------------------------
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to `distance` records; answers how many it moved (negative backwards).
    int MoveBy(int distance);
    bool Bof() const noexcept { return bof_; }
    bool Eof() const noexcept { return eof_; }
    bool IsEmpty() const;
    // 1-based position of the current record in the recordset's view; 0 when empty or inserting.
    int RecNo() const;
    void setRecNo(int recNo);
    virtual int RecordCount() const;

    // ---- Editing -------------------------------------------------------------------------------
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts an edit in progress when a field was assigned, cancels it otherwise.
    void CheckBrowseMode();
    // Lets data links hand over what their controls hold (they receive deUpdateRecord).
    void UpdateRecord();

    // ---- Bookmarks -----------------------------------------------------------------------------
    TBookmark GetBookmark() const;   // Empty when there is no current record
    TBookmark Bookmark() const { return GetBookmark(); }
    // Moves to the bookmarked record; EDatabaseError "Record not found" when it is gone.
    virtual void GotoBookmark(const TBookmark& bookmark);
    // False for Empty, for a record that was deleted, and for one the current view does not show.
    bool BookmarkValid(const TBookmark& bookmark) const;
    // -1, 0 or 1 by the order the records were added; Empty sorts first.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // ---- Search --------------------------------------------------------------------------------
    // Finds the first record whose key fields ("A;B", data fields) hold keyValues (one value, or an
    // array with one value per key field) and makes it current. loCaseInsensitive and loPartialKey
    // apply to text values (a partial key matches the beginning of the value).
    virtual bool Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options = 0);
    // The value of resultFields ("A;B" answers an array) in the first matching record, without
    // moving; Null when no record matches.
    virtual Variant Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields);

    // ---- Data-aware controls -------------------------------------------------------------------
    // While disabled, data sources hear nothing; the last EnableControls sends one dataset-changed
    // event (preceded by a state change when the state changed meanwhile).
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const noexcept { return disableCount_ > 0; }

    // ---- Events --------------------------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;

protected:
    // Hooks for descendants, called where the data access layer calls its Do* methods.
    virtual void DoBeforeOpen() { fire(BeforeOpen); }
    virtual void DoAfterOpen() { fire(AfterOpen); }
    virtual void DoBeforeClose() { fire(BeforeClose); }
    virtual void DoAfterClose() { fire(AfterClose); }
    virtual void DoBeforeInsert() { fire(BeforeInsert); }
    virtual void DoAfterInsert() { fire(AfterInsert); }
    virtual void DoBeforeEdit() { fire(BeforeEdit); }
    virtual void DoAfterEdit() { fire(AfterEdit); }
    virtual void DoBeforePost() { fire(BeforePost); }
    virtual void DoAfterPost() { fire(AfterPost); }
    virtual void DoBeforeCancel() { fire(BeforeCancel); }
    virtual void DoAfterCancel() { fire(AfterCancel); }
    virtual void DoBeforeDelete() { fire(BeforeDelete); }
    virtual void DoAfterDelete() { fire(AfterDelete); }
    virtual void DoBeforeScroll() { fire(BeforeScroll); }
    virtual void DoAfterScroll() { fire(AfterScroll); }
    virtual void DoOnNewRecord() { fire(OnNewRecord); }
    virtual void DoOnCalcFields() { fire(OnCalcFields); }
    // Whether the Do* hooks call the user's handler `event` (one of this dataset's event members,
    // told apart by address); a descendant switches events off here without touching its handlers.
    virtual bool EventEnabled(const TDataSetNotifyEvent& /*event*/) const { return true; }
    // Raises "Field '%s' must have a value" for the first required data field that is Null.
    virtual void CheckRequiredFields();
    // Makes the default fields of a dataset without fields at Open; a descendant that names or types
    // the columns its own way adds them with addDefaultField.
    virtual void CreateDefaultFields();
    // Adds a default field bound to recordset column fieldNo (1-based), whatever its name.
    void addDefaultField(std::unique_ptr<TField> field, int fieldNo);
    // The recordset column (0-based; -1 for none) that a persistent data field of this name reads:
    // the first column of that name. A descendant that names columns its own way (as its default
    // fields are named) binds persistent fields by those names.
    virtual int ColumnOfField(std::string_view fieldName) const;
    // Takes a field out of a closed dataset's field list and hands it to the caller; the fields
    // after it move up one place.
    std::unique_ptr<TField> removeField(TField& field);
    // Whether Post may write an assigned field into its column; a descendant skips columns the
    // recordset cannot update.
    virtual bool CanWriteField(const TField&) const { return true; }
    // Sets the state and tells the data sources (deUpdateState) when it changed.
    void SetState(TDataSetState state);
    void DataEvent(TDataEvent event, const void* info = nullptr);

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;

    // A row that a data link reads instead of the current record, with its calculated values.
    struct RowOverride {
        Variant bookmark;
        std::vector<Variant>* calcValues;
    };

    static void fire(const TDataSetNotifyEvent& event, TDataSet& self) { if (event) event(self); }
    void fire(const TDataSetNotifyEvent& event) { if (EventEnabled(event)) fire(event, *this); }
    void checkActive() const;
    void checkCanModify() const;
    void bindFields();
    void dropDefaultFields();
    void clearEditBuffer();
    void writeEditBuffer();
    void recordChanged();   // the current record is another one (or changed): calculated fields
    void calculateFields(std::vector<Variant>& into);
    Variant lookupValue(const TField& field) const;
    void gotoBookmarkRaw(const TBookmark& bookmark);
    void insertRecord();
    std::vector<TField*> fieldList(std::string_view names) const;
    std::optional<TBookmark> findRecord(std::string_view keyFields, const Variant& keyValues,
                                        TLocateOptions options) const;
    const RecordsetRef& reader() const;   // a clone with the same filter and sort, for searches

    // For TField.
    Variant fieldValue(const TField& field) const;
    void setFieldValue(TField& field, const Variant& value);
    // For TDataSource and TDataLink.
    void attachSource(TDataSource* source);
    void detachSource(TDataSource* source);
    TBookmark bookmarkAtRecNo(int recNo) const;
    void setRowOverride(std::optional<RowOverride> row) { override_ = std::move(row); }
    void calculateRow(const Variant& bookmark, std::vector<Variant>& into);
    bool hasCalcFields() const noexcept;

    std::string name_;
    RecordsetRef recordset_;
    mutable RecordsetRef reader_;
    TDataSetState state_ = dsInactive;
    bool readOnly_ = false;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    // The record buffer is in use (Edit or Insert), whatever the state says while fields calculate.
    bool editing_ = false;
    bool inserting_ = false;
    bool defaultFields_ = false;
    bool objectView_ = false;
    std::vector<std::unique_ptr<TField>> fields_;
    // The edit buffer: per field the value assigned since Edit/Insert (Empty: not assigned).
    std::vector<Variant> editValues_;
    std::vector<Variant> calcValues_;   // calculated and lookup values of the current record
    std::optional<RowOverride> override_;
    int disableCount_ = 0;
    TDataSetState stateAtDisable_ = dsInactive;
    std::vector<TDataSource*> sources_;
};

} // namespace kv
