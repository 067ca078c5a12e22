#pragma once
// TField: one column of a dataset as the screens see it. A field does not hold its value: it asks
// its dataset, which reads the current record (the recordset row, the edit buffer, or the row a data
// link is painting). Descendants convert between the stored variant and the As* accessors and
// produce the display and edit texts; GetText and SetText are virtual so that platform field
// classes can change how a value is shown and typed.
//
// Persistent fields are created before the dataset opens and bound to columns by FieldName; default
// fields are made from the recordset's columns when a dataset without data fields opens, and go away
// when it closes.

#include "runtime/dataset/DataSetTypes.h"
#include "runtime/delphi/Delphi.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class TField {
public:
    explicit TField(TFieldType dataType);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // ---- Identity and properties ---------------------------------------------------------------
    const std::string& FieldName() const noexcept { return fieldName_; }
    void setFieldName(std::string name) { fieldName_ = std::move(name); }
    // DisplayLabel falls back to FieldName; DisplayName is what messages show.
    std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void setDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
    std::string DisplayName() const { return DisplayLabel(); }
    TFieldType DataType() const noexcept { return dataType_; }
    TFieldKind FieldKind() const noexcept { return fieldKind_; }
    void setFieldKind(TFieldKind kind) { fieldKind_ = kind; }
    bool isDataField() const noexcept { return fieldKind_ == fkData; }
    // The recordset column this field reads (1-based); 0 for calculated and lookup fields and while
    // the field is not bound.
    int FieldNo() const noexcept { return fieldNo_; }
    // Position in the dataset's field list.
    int Index() const noexcept { return index_; }
    int Size() const noexcept { return size_; }
    void setSize(int size) { size_ = size; }
    TDataSet* DataSet() const noexcept { return dataSet_; }

    bool Required() const noexcept { return required_; }
    void setRequired(bool value) { required_ = value; }
    bool ReadOnly() const noexcept { return readOnly_; }
    void setReadOnly(bool value) { readOnly_ = value; }
    bool Visible() const noexcept { return visible_; }
    void setVisible(bool value) { visible_ = value; }
    const std::string& DisplayFormat() const noexcept { return displayFormat_; }
    void setDisplayFormat(std::string format);
    // The edit mask text; the mask engine that applies it lives beside this class (EditMask.h).
    const std::string& EditMask() const noexcept { return editMask_; }
    void setEditMask(std::string mask) { editMask_ = std::move(mask); }
    // The characters an editor may accept for this field (bytes; characters beyond U+00FF are
    // accepted whenever the set accepts every byte, as text fields do).
    const std::bitset<256>& ValidChars() const noexcept { return validChars_; }
    void setValidChars(const std::bitset<256>& chars) { validChars_ = chars; }
    bool IsValidChar(char32_t c) const;
    // True when assignments are possible now: not read-only, and the dataset can be modified.
    bool CanModify() const;

    // ---- Lookup fields -------------------------------------------------------------------------
    TDataSet* LookupDataSet() const noexcept { return lookupDataSet_; }
    void setLookupDataSet(TDataSet* dataSet) { lookupDataSet_ = dataSet; }
    // Fields of this dataset whose values are looked for ("A;B")
    const std::string& KeyFields() const noexcept { return keyFields_; }
    void setKeyFields(std::string fields) { keyFields_ = std::move(fields); }
    // ... in these fields of the lookup dataset ...
    const std::string& LookupKeyFields() const noexcept { return lookupKeyFields_; }
    void setLookupKeyFields(std::string fields) { lookupKeyFields_ = std::move(fields); }
    // ... and this field of the found record gives the value.
    const std::string& LookupResultField() const noexcept { return lookupResultField_; }
    void setLookupResultField(std::string field) { lookupResultField_ = std::move(field); }

    // ---- Values --------------------------------------------------------------------------------
    Variant AsVariant() const { return GetAsVariant(); }
    void setAsVariant(const Variant& value) { SetAsVariant(value); }
    Variant Value() const { return GetAsVariant(); }
    void setValue(const Variant& value) { SetAsVariant(value); }
    std::string AsString() const { return GetAsString(); }
    void setAsString(std::string_view text) { SetAsString(text); }
    std::int32_t AsInteger() const { return GetAsInteger(); }
    void setAsInteger(std::int32_t value) { SetAsInteger(value); }
    double AsFloat() const { return GetAsFloat(); }
    void setAsFloat(double value) { SetAsFloat(value); }
    bool AsBoolean() const { return GetAsBoolean(); }
    void setAsBoolean(bool value) { SetAsBoolean(value); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    void setAsDateTime(TDateTime value) { SetAsDateTime(value); }
    bool IsNull() const;
    void Clear() { SetAsVariant(Variant::null()); }

    // The edit text and the display text (DisplayFormat applied; OnGetText when set).
    std::string Text() const { return textOf(false); }
    std::string DisplayText() const { return textOf(true); }
    void setText(std::string_view text);

    // ---- Events --------------------------------------------------------------------------------
    std::function<void(TField& sender, std::string& text, bool displayText)> OnGetText;
    std::function<void(TField& sender, std::string_view text)> OnSetText;
    TFieldNotifyEvent OnValidate;   // before a new value is stored; raising refuses it
    TFieldNotifyEvent OnChange;     // after a new value was stored

protected:
    // The stored value (Null when the record has none).
    virtual Variant GetAsVariant() const;
    // Converts with convertValue and stores the value in the current record.
    virtual void SetAsVariant(const Variant& value);
    virtual std::string GetAsString() const;
    virtual void SetAsString(std::string_view text);
    virtual std::int32_t GetAsInteger() const;
    virtual void SetAsInteger(std::int32_t value) { SetAsVariant(Variant(value)); }
    virtual double GetAsFloat() const;
    virtual void SetAsFloat(double value) { SetAsVariant(Variant(value)); }
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool value) { SetAsVariant(Variant(value)); }
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTime(TDateTime value) { SetAsVariant(Variant::fromDate(value)); }
    virtual std::string GetText(bool displayText) const;
    virtual void SetText(std::string_view text) { SetAsString(text); }
    // The value in the variant type this field stores; the default keeps it as given.
    virtual Variant convertValue(const Variant& value) const { return value; }

    // The raw value, straight from the dataset.
    Variant rawValue() const;
    // Stores an already converted value (OnValidate, the dataset's checks, OnChange).
    void storeValue(const Variant& value);
    // EDatabaseError "'text' is not a valid ... value for field 'name'".
    [[noreturn]] void invalidText(std::string_view messageText, std::string_view text) const;
    // Tells the views of an open dataset that a property they show has changed, so they paint again:
    // deLayoutChange when the layout is affected (columns, widths), deDataSetChange otherwise.
    void PropertyChanged(bool layoutAffected);

    std::bitset<256> validChars_;

private:
    friend class TDataSet;
    std::string textOf(bool displayText) const;

    std::string fieldName_;
    std::string displayLabel_;
    TFieldType dataType_;
    TFieldKind fieldKind_ = fkData;
    int fieldNo_ = 0;
    int index_ = -1;
    int size_ = 0;
    TDataSet* dataSet_ = nullptr;
    bool required_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    std::string displayFormat_;
    std::string editMask_;
    TDataSet* lookupDataSet_ = nullptr;
    std::string keyFields_;
    std::string lookupKeyFields_;
    std::string lookupResultField_;
};

} // namespace kv
