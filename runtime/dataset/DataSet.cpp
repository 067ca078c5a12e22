#include "runtime/dataset/DataSet.h"

#include "runtime/dataset/DataSetErrors.h"
#include "runtime/dataset/DataSource.h"
#include "runtime/dataset/FieldKinds.h"
#include "runtime/text/Text.h"

#include <algorithm>

namespace kv {

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    // Iterates over a copy, so a source that detaches itself during the call does not disturb the
    // loop.
    const auto sources = sources_;
    for (TDataSource* source : sources) source->datasetGone();
}

void TDataSet::setRecordset(RecordsetRef recordset)
{
    if (Active()) DatabaseError(dataset_text::DataSetOpen, this);
    recordset_ = std::move(recordset);
    // The reader belongs to the previous recordset and is rebuilt on demand.
    reader_.reset();
}

TField& TDataSet::addField(std::unique_ptr<TField> field)
{
    if (Active()) DatabaseError(dataset_text::DataSetOpen, this);
    // The duplicate check ignores case, as FindField does.
    if (FindField(field->FieldName())) DatabaseErrorFmt(dataset_text::DuplicateFieldName, {field->FieldName()}, this);
    field->dataSet_ = this;
    field->index_ = FieldCount();
    fields_.push_back(std::move(field));
    return *fields_.back();
}

std::unique_ptr<TField> TDataSet::removeField(TField& field)
{
    if (Active()) DatabaseError(dataset_text::DataSetOpen, this);
    const auto it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& f) { return f.get() == &field; });
    if (it == fields_.end()) DatabaseErrorFmt(dataset_text::FieldNotFound, {field.FieldName()}, this);
    std::unique_ptr<TField> removed = std::move(*it);
    fields_.erase(it);
    // The fields after the removed one move up, so each index_ again equals its position in the
    // list.
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = static_cast<int>(i);
    removed->dataSet_ = nullptr;
    removed->index_ = -1;
    // A fieldNo_ of 0 marks the field as unbound.
    removed->fieldNo_ = 0;
    return removed;
}

void TDataSet::setObjectView(bool value)
{
    // dsOpening is also accepted, so a descendant can set this while it makes its default fields.
    if (state_ != dsInactive && state_ != dsOpening) DatabaseError(dataset_text::DataSetOpen, this);
    objectView_ = value;
}

TField& TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *fields_[static_cast<std::size_t>(index)];
}

TField* TDataSet::FindField(std::string_view name) const noexcept
{
    for (const auto& field : fields_) {
        if (text::equalsIgnoreCase(field->FieldName(), name)) return field.get();
    }
    return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const
{
    TField* field = FindField(name);
    if (!field) DatabaseErrorFmt(dataset_text::FieldNotFound, {name}, this);
    return *field;
}

void TDataSet::Open()
{
    if (Active()) return;
    DoBeforeOpen();
    // BeforeOpen runs before this check, so its handler can still assign the recordset.
    if (!recordset_ || recordset_->State() != adStateOpen) DatabaseError(dataset_text::NoRecordset, this);
    state_ = dsOpening;
    try {
        bindFields();
        reader_.reset();
        // An Empty edit value means the field was not assigned. Calculated values start as Null.
        editValues_.assign(fields_.size(), Variant());
        calcValues_.assign(fields_.size(), Variant::null());
        recordset_->MoveFirst();
        // Bof is true after Open, and Eof is true only when the recordset has no rows.
        bof_ = true;
        eof_ = recordset_->Eof();
        modified_ = false;
        SetState(dsBrowse);
        recordChanged();
    } catch (...) {
        // state_ is set directly, so no deUpdateState is sent. Default fields that bindFields made
        // are discarded, so a retry builds them again.
        state_ = dsInactive;
        dropDefaultFields();
        throw;
    }
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
}

void TDataSet::Close()
{
    if (!Active()) return;
    DoBeforeClose();
    override_.reset();
    clearEditBuffer();
    modified_ = false;
    SetState(dsInactive);
    dropDefaultFields();
    // Persistent fields survive Close but lose their column binding, which the next Open sets
    // again.
    for (auto& field : fields_) field->fieldNo_ = 0;
    reader_.reset();
    bof_ = eof_ = true;
    DoAfterClose();
}

// Persistent data fields are bound to the recordset's columns by name; a dataset without fields
// gets one default field per column the framework can show.
void TDataSet::bindFields()
{
    // Default fields come bound to their columns (a repeated column name may be given another name).
    if (fields_.empty()) {
        // addDefaultField binds each default field as it is made, so the binding loop is skipped.
        CreateDefaultFields();
        defaultFields_ = true;
        return;
    }
    for (auto& field : fields_) {
        if (field->isDataField()) {
            const int column = ColumnOfField(field->FieldName());
            if (column < 0) DatabaseErrorFmt(dataset_text::FieldNotFound, {field->FieldName()}, this);
            // fieldNo_ is 1-based, so column 0 becomes field number 1.
            field->fieldNo_ = column + 1;
        } else if (field->FieldKind() == fkLookup &&
                   (!field->LookupDataSet() || field->KeyFields().empty() || field->LookupKeyFields().empty() ||
                    field->LookupResultField().empty())) {
            // A lookup field needs a lookup dataset, key fields, lookup key fields and a result
            // field. Calculated fields are not checked.
            DatabaseErrorFmt(dataset_text::LookupInfoError, {field->FieldName()}, this);
        }
    }
}

int TDataSet::ColumnOfField(std::string_view fieldName) const { return recordset_->Fields().IndexOf(fieldName); }

void TDataSet::CreateDefaultFields()
{
    const kv::Fields& columns = recordset_->Fields();
    for (int i = 0; i < columns.Count(); ++i) {
        const FieldDef& def = columns.Item(i).Definition();
        const TFieldType type = fieldTypeOfColumn(def.type);
        // Skipped columns leave gaps, so fieldNo may differ from index + 1. For columns A, X
        // (unknown) and C, field C gets index 1 and fieldNo 3.
        if (type == ftUnknown) continue;
        auto field = CreateField(type);
        field->setFieldName(def.name);
        if (dataTypeInfo(def.type) && dataTypeInfo(def.type)->isText) field->setSize(def.definedSize);
        if (FindField(def.name)) continue;   // a repeated column name shows its first column only
        addDefaultField(std::move(field), i + 1);
    }
}

void TDataSet::addDefaultField(std::unique_ptr<TField> field, int fieldNo)
{
    field->dataSet_ = this;
    field->index_ = FieldCount();
    field->fieldNo_ = fieldNo;
    fields_.push_back(std::move(field));
}

void TDataSet::dropDefaultFields()
{
    if (!defaultFields_) return;
    fields_.clear();
    defaultFields_ = false;
}

void TDataSet::SetState(TDataSetState state)
{
    // Setting the same state again sends no event.
    if (state_ == state) return;
    state_ = state;
    DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, const void* info)
{
    if (event == deFieldChange) {
        auto* field = static_cast<TField*>(const_cast<void*>(info));
        // Only a change to a data field recalculates the current record's calculated values. This
        // happens before OnChange, so the handler sees the updated values.
        if (field->isDataField() && hasCalcFields()) calculateFields(calcValues_);
        if (field->OnChange) field->OnChange(*field);
    }
    // While controls are disabled, calculation and OnChange still run; only the data sources miss
    // the event.
    if (ControlsDisabled()) return;
    const auto sources = sources_;
    for (TDataSource* source : sources) source->dataEvent(event, info);
}

void TDataSet::DisableControls()
{
    // Only the outermost DisableControls records the state.
    if (disableCount_++ == 0) stateAtDisable_ = state_;
}

void TDataSet::EnableControls()
{
    // An EnableControls with no matching DisableControls is ignored, and only the outermost one
    // sends events.
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    if (stateAtDisable_ != state_) DataEvent(deUpdateState);
    if (Active()) DataEvent(deDataSetChange);
}

void TDataSet::checkActive() const
{
    if (!Active()) DatabaseError(dataset_text::DataSetClosed, this);
}

void TDataSet::checkCanModify() const
{
    if (!CanModify()) DatabaseError(dataset_text::DataSetReadOnly, this);
}

// The list has no duplicate check, so a source attached twice hears each event twice.
void TDataSet::attachSource(TDataSource* source) { sources_.push_back(source); }

void TDataSet::detachSource(TDataSource* source) { std::erase(sources_, source); }

} // namespace kv
