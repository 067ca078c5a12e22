/*
 * Implements the base field. Every read goes through rawValue to the dataset's fieldValue, and
 * every write goes through SetAsVariant, convertValue and storeValue to the dataset's
 * setFieldValue. The typed getters turn Null into 0, 0.0, false or a zero date. Text reads and
 * writes go through OnGetText and OnSetText when those are set, and otherwise through the virtual
 * GetText and SetText.
 */
#include "runtime/dataset/Field.h"

#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/DataSetErrors.h"

namespace kv {

// All bits are set, so a new field takes every byte, and through IsValidChar every character above
// U+00FF too.
TField::TField(TFieldType dataType) : dataType_(dataType) { validChars_.set(); }

TField::~TField() = default;

void TField::setDisplayFormat(std::string format) { displayFormat_ = std::move(format); }

bool TField::IsValidChar(char32_t c) const
{
    if (c < 256) return validChars_.test(c);
    // A character above U+00FF is accepted only when every byte is accepted.
    return validChars_.all();
}

// A field without a dataset can never be modified.
bool TField::CanModify() const { return !readOnly_ && dataSet_ && dataSet_->CanModify(); }

bool TField::IsNull() const
{
    const Variant v = rawValue();
    // Empty counts as no value, the same as Null.
    return v.isNull() || v.isEmpty();
}

Variant TField::rawValue() const { return dataSet_ ? dataSet_->fieldValue(*this) : Variant::null(); }

void TField::storeValue(const Variant& value)
{
    // Without a dataset the FieldNotFound error names this field.
    if (!dataSet_) DatabaseErrorFmt(dataset_text::FieldNotFound, {fieldName_});
    dataSet_->setFieldValue(*this, value);
}

void TField::invalidText(std::string_view messageText, std::string_view text) const
{
    DatabaseErrorFmt(messageText, {text, DisplayName()});
}

void TField::PropertyChanged(bool layoutAffected)
{
    if (dataSet_ && dataSet_->Active()) dataSet_->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange);
}

Variant TField::GetAsVariant() const
{
    Variant v = rawValue();
    // Empty is turned into Null here, so descendants and the typed getters only need to test
    // isNull.
    return v.isEmpty() ? Variant::null() : v;
}

void TField::SetAsVariant(const Variant& value)
{
    // Null and Empty are stored as Null without going through convertValue.
    if (value.isNull() || value.isEmpty()) {
        storeValue(Variant::null());
        return;
    }
    storeValue(convertValue(value));
}

std::string TField::GetAsString() const { return VarToStr(GetAsVariant()); }

void TField::SetAsString(std::string_view text) { SetAsVariant(Variant(text)); }

std::int32_t TField::GetAsInteger() const
{
    const Variant v = GetAsVariant();
    return v.isNull() ? 0 : v.toInt32();
}

double TField::GetAsFloat() const
{
    const Variant v = GetAsVariant();
    return v.isNull() ? 0.0 : v.toDouble();
}

bool TField::GetAsBoolean() const
{
    const Variant v = GetAsVariant();
    return v.isNull() ? false : v.toBool();
}

TDateTime TField::GetAsDateTime() const
{
    const Variant v = GetAsVariant();
    return v.isNull() ? 0.0 : v.toDate();
}

std::string TField::GetText(bool) const { return GetAsString(); }

std::string TField::textOf(bool displayText) const
{
    std::string text = GetText(displayText);
    // The handler takes a non-const field, so the const is cast away only to pass this field to
    // it.
    if (OnGetText) OnGetText(const_cast<TField&>(*this), text, displayText);
    return text;
}

void TField::setText(std::string_view text)
{
    if (OnSetText) OnSetText(*this, text);
    else SetText(text);
}

} // namespace kv
