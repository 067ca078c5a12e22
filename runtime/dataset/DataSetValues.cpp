// Reading and writing field values of the current record, and the calculated fields.

#include "runtime/dataset/DataSet.h"

#include "runtime/dataset/DataSetErrors.h"

namespace kv {

namespace {

bool isWriteState(TDataSetState state)
{
    switch (state) {
    case dsEdit: case dsInsert: case dsSetKey: case dsCalcFields: case dsFilter: case dsNewValue: case dsInternalCalc:
        return true;
    default:
        return false;
    }
}

} // namespace

Variant TDataSet::fieldValue(const TField& field) const
{
    if (!Active() || state_ == dsOpening) return Variant::null();
    const auto index = static_cast<std::size_t>(field.index_);
    if (!field.isDataField()) return override_ ? (*override_->calcValues)[index] : calcValues_[index];
    if (field.fieldNo_ <= 0) return Variant::null();
    const int column = field.fieldNo_ - 1;
    if (override_) return recordset_->ValueAt(override_->bookmark, column);
    if (editing_ && !editValues_[index].isEmpty()) return editValues_[index];
    if (inserting_ || recordset_->Bof() || recordset_->Eof()) return Variant::null();
    return recordset_->Value(column);
}

void TDataSet::setFieldValue(TField& field, const Variant& value)
{
    if (!isWriteState(state_)) DatabaseError(dataset_text::NotEditing, this);
    const auto index = static_cast<std::size_t>(field.index_);
    if (!field.isDataField()) {
        (override_ ? *override_->calcValues : calcValues_)[index] = value;
        if (state_ != dsCalcFields && state_ != dsInternalCalc) DataEvent(deFieldChange, &field);
        return;
    }
    if (state_ == dsCalcFields || state_ == dsInternalCalc) DatabaseError(dataset_text::NotEditing, this);
    if (field.ReadOnly() && state_ != dsSetKey && state_ != dsFilter)
        DatabaseErrorFmt(dataset_text::FieldReadOnly, {field.DisplayName()}, this);
    // OnValidate sees the new value through the field; refusing it puts the old one back.
    Variant old = editValues_[index];
    editValues_[index] = value;
    try {
        if (field.OnValidate) field.OnValidate(field);
    } catch (...) {
        editValues_[index] = std::move(old);
        throw;
    }
    modified_ = true;
    DataEvent(deFieldChange, &field);
}

void TDataSet::clearEditBuffer()
{
    std::fill(editValues_.begin(), editValues_.end(), Variant());
    editing_ = inserting_ = false;
}

bool TDataSet::hasCalcFields() const noexcept
{
    for (const auto& field : fields_) {
        if (!field->isDataField()) return true;
    }
    return false;
}

void TDataSet::recordChanged()
{
    override_.reset();
    if (Active() && hasCalcFields()) calculateFields(calcValues_);
}

// Clears the calculated and lookup values of the record being read, resolves the lookups and lets
// OnCalcFields fill the rest, in state dsCalcFields.
void TDataSet::calculateFields(std::vector<Variant>& into)
{
    for (const auto& field : fields_) {
        if (!field->isDataField()) into[static_cast<std::size_t>(field->index_)] = Variant::null();
    }
    if (!editing_ && !override_ && (recordset_->Bof() || recordset_->Eof())) return;   // no record
    const TDataSetState saved = state_;
    state_ = dsCalcFields;
    try {
        for (const auto& field : fields_) {
            if (field->FieldKind() == fkLookup) into[static_cast<std::size_t>(field->index_)] = lookupValue(*field);
        }
        DoOnCalcFields();
    } catch (...) {
        state_ = saved;
        throw;
    }
    state_ = saved;
}

void TDataSet::calculateRow(const Variant& bookmark, std::vector<Variant>& into)
{
    // Only calculated and lookup fields read these values: without them a row keeps none, so a link
    // that has read many rows holds no more than their bookmarks.
    if (!hasCalcFields()) {
        into.clear();
        return;
    }
    into.assign(fields_.size(), Variant::null());
    const auto saved = override_;
    override_ = RowOverride{bookmark, &into};
    try {
        calculateFields(into);
    } catch (...) {
        override_ = saved;
        throw;
    }
    override_ = saved;
}

Variant TDataSet::lookupValue(const TField& field) const
{
    TDataSet* source = field.LookupDataSet();
    if (!source || !source->Active()) return Variant::null();
    std::vector<Variant> keys;
    for (TField* key : fieldList(field.KeyFields())) {
        Variant v = key->AsVariant();
        if (v.isNull()) return Variant::null();
        keys.push_back(std::move(v));
    }
    const Variant keyValues = keys.size() == 1 ? keys.front() : VarArrayOf(keys);
    return source->Lookup(field.LookupKeyFields(), keyValues, field.LookupResultField());
}

} // namespace kv
