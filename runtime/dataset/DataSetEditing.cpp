// Edit, Insert, Post, Cancel and Delete. Assignments stay in the edit buffer until Post, which
// writes only the fields assigned since Edit or Insert into the recordset and updates its row.

#include "runtime/dataset/DataSet.h"

#include "runtime/dataset/DataSetErrors.h"

namespace kv {

void TDataSet::CheckBrowseMode()
{
    checkActive();
    DataEvent(deCheckBrowseMode);
    if (state_ != dsEdit && state_ != dsInsert) return;
    UpdateRecord();
    if (modified_) Post();
    else Cancel();
}

void TDataSet::UpdateRecord()
{
    if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey) DatabaseError(dataset_text::NotEditing, this);
    DataEvent(deUpdateRecord);
}

void TDataSet::Edit()
{
    if (state_ == dsEdit || state_ == dsInsert) return;
    checkActive();
    if (IsEmpty()) return Insert();
    CheckBrowseMode();
    checkCanModify();
    DoBeforeEdit();
    clearEditBuffer();
    editing_ = true;
    modified_ = false;
    SetState(dsEdit);
    recordChanged();
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::Insert() { insertRecord(); }

void TDataSet::Append() { insertRecord(); }

void TDataSet::insertRecord()
{
    checkActive();
    CheckBrowseMode();
    checkCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    clearEditBuffer();
    editing_ = inserting_ = true;
    SetState(dsInsert);
    try {
        recordChanged();
        DoOnNewRecord();
    } catch (...) {
        clearEditBuffer();
        SetState(dsBrowse);
        recordChanged();
        throw;
    }
    // Values given by OnNewRecord alone do not make the record worth keeping when the user leaves it.
    modified_ = false;
    recordChanged();
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::CheckRequiredFields()
{
    for (const auto& field : fields_) {
        if (field->isDataField() && field->Required() && !field->ReadOnly() && field->IsNull())
            DatabaseErrorFmt(dataset_text::FieldRequired, {field->DisplayName()}, this);
    }
}

void TDataSet::Post()
{
    UpdateRecord();
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    CheckRequiredFields();
    writeEditBuffer();
    clearEditBuffer();
    modified_ = false;
    bof_ = eof_ = false;
    SetState(dsBrowse);
    recordChanged();
    DataEvent(deDataSetChange);
    DoAfterPost();
}

// A failure of the recordset drops its half-made change and comes back as a database error with the
// recordset's message; the dataset stays in its edit state with its buffer.
void TDataSet::writeEditBuffer()
{
    kv::Recordset& rs = *recordset_;
    try {
        if (inserting_) rs.AddNew();
        for (const auto& field : fields_) {
            const Variant& value = editValues_[static_cast<std::size_t>(field->index_)];
            if (field->isDataField() && field->fieldNo_ > 0 && !value.isEmpty() && CanWriteField(*field))
                rs.setValue(field->fieldNo_ - 1, value);
        }
        rs.Update();
    } catch (const EDatabaseError&) {
        rs.CancelUpdate();
        throw;
    } catch (const Exception& e) {
        rs.CancelUpdate();
        DatabaseError(e.Message(), this);
    }
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
    clearEditBuffer();
    modified_ = false;
    SetState(dsBrowse);
    recordChanged();
    DataEvent(deDataSetChange);
    DoAfterCancel();
}

void TDataSet::Delete()
{
    checkActive();
    if (state_ == dsInsert) return Cancel();
    if (IsEmpty()) DatabaseError(dataset_text::DataSetEmpty, this);
    checkCanModify();
    DataEvent(deCheckBrowseMode);
    DoBeforeDelete();
    DoBeforeScroll();
    clearEditBuffer();
    modified_ = false;
    try {
        recordset_->Delete();
        recordset_->MoveNext();
        if (recordset_->Eof()) recordset_->MoveLast();
    } catch (const EDatabaseError&) {
        throw;
    } catch (const Exception& e) {
        DatabaseError(e.Message(), this);
    }
    bof_ = eof_ = recordset_->RecordCount() == 0;
    SetState(dsBrowse);
    recordChanged();
    DataEvent(deDataSetChange);
    DoAfterDelete();
    DoAfterScroll();
}

} // namespace kv
