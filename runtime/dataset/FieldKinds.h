#pragma once
// The field classes of the basic column kinds. Each stores its value as one variant type:
//   TStringField / TWideStringField  VT_BSTR (cut to Size characters when Size is set)
//   TIntegerField (TSmallintField, TWordField, TAutoIncField)  VT_I4;  TLargeintField  VT_I8
//   TFloatField, TCurrencyField  VT_R8;  TBCDField  VT_CY;  TFMTBCDField  VT_DECIMAL
//   TBooleanField  VT_BOOL;  TDateTimeField (TDateField, TTimeField)  VT_DATE
//   TVariantField  whatever it is given
// Texts are read and written with the calling thread's FormatSettings. An empty text assigned to a
// field that is not a text field clears it.

#include "runtime/dataset/Field.h"

#include <memory>

namespace kv {

class TStringField : public TField {
public:
    TStringField() : TField(ftString) {}
    // The column holds texts of a fixed length (CHAR): what a query parameter made from the field
    // and the screens that size or pad its text need to know. The value itself is kept as read.
    bool FixedChar() const noexcept { return fixedChar_; }
    void setFixedChar(bool value) { fixedChar_ = value; }
protected:
    explicit TStringField(TFieldType type) : TField(type) {}
    void SetAsString(std::string_view text) override;
    Variant convertValue(const Variant& value) const override;
private:
    bool fixedChar_ = false;
};

class TWideStringField : public TStringField {
public:
    TWideStringField() : TStringField(ftWideString) {}
};

// Shared by the number fields: DisplayFormat and EditFormat go through FormatFloat, and only signs,
// digits (and for fractions the decimal separator and exponent) are valid characters.
class TNumericField : public TField {
public:
    const std::string& EditFormat() const noexcept { return editFormat_; }
    void setEditFormat(std::string format) { editFormat_ = std::move(format); }
protected:
    explicit TNumericField(TFieldType type);
    std::string GetText(bool displayText) const override;
    // The text without a format (integers in full, fractions by FloatToStr).
    virtual std::string plainText() const = 0;
private:
    std::string editFormat_;
};

class TIntegerField : public TNumericField {
public:
    TIntegerField() : TNumericField(ftInteger) {}
protected:
    explicit TIntegerField(TFieldType type) : TNumericField(type) {}
    void SetAsString(std::string_view text) override;
    Variant convertValue(const Variant& value) const override;
    std::string plainText() const override;
};

class TSmallintField : public TIntegerField { public: TSmallintField() : TIntegerField(ftSmallint) {} };
class TWordField : public TIntegerField { public: TWordField() : TIntegerField(ftWord) {} };
class TAutoIncField : public TIntegerField { public: TAutoIncField() : TIntegerField(ftAutoInc) {} };

class TLargeintField : public TNumericField {
public:
    TLargeintField() : TNumericField(ftLargeint) {}
protected:
    void SetAsString(std::string_view text) override;
    Variant convertValue(const Variant& value) const override;
    std::string plainText() const override;
};

class TFloatField : public TNumericField {
public:
    TFloatField() : TFloatField(ftFloat) {}
protected:
    explicit TFloatField(TFieldType type);
    void SetAsString(std::string_view text) override;
    Variant convertValue(const Variant& value) const override;
    std::string plainText() const override;
};

class TCurrencyField : public TFloatField { public: TCurrencyField() : TFloatField(ftCurrency) {} };

// Exact decimal fields: TBCDField keeps four decimals (Currency), TFMTBCDField up to 28 (Decimal).
// Precision is the column's number of digits in all and Size the digits after the decimal point
// (Precision 0: not known); a value beyond what such a column holds is refused with FieldRangeError,
// so it never reaches the database.
class TBCDField : public TFloatField {
public:
    TBCDField() : TFloatField(ftBCD) {}
    int Precision() const noexcept { return precision_; }
    void setPrecision(int digits) { precision_ = digits; }
protected:
    explicit TBCDField(TFieldType type) : TFloatField(type) {}
    Variant convertValue(const Variant& value) const override;
    void SetAsString(std::string_view text) override;
    std::string plainText() const override;
private:
    int precision_ = 0;
};

class TFMTBCDField : public TBCDField {
public:
    TFMTBCDField() : TBCDField(ftFMTBcd) {}
protected:
    Variant convertValue(const Variant& value) const override;
};

// DisplayValues "True;False" style: the texts shown and accepted for true and false (either part
// may be empty; a text is accepted when it begins a part, ignoring case).
class TBooleanField : public TField {
public:
    TBooleanField();
    const std::string& DisplayValues() const noexcept { return displayValues_; }
    void setDisplayValues(std::string values);
protected:
    std::string GetAsString() const override;
    void SetAsString(std::string_view text) override;
    Variant convertValue(const Variant& value) const override;
private:
    std::string trueText_ = "True";
    std::string falseText_ = "False";
    std::string displayValues_;
};

// Without a DisplayFormat the text uses the short date format and the long time format (the time
// left out at midnight), as DateTimeToStr does; TDateField shows the date only, TTimeField the time.
class TDateTimeField : public TField {
public:
    TDateTimeField() : TField(ftDateTime) {}
protected:
    explicit TDateTimeField(TFieldType type) : TField(type) {}
    void SetAsString(std::string_view text) override;
    Variant convertValue(const Variant& value) const override;
    std::string GetText(bool displayText) const override;
};

class TDateField : public TDateTimeField { public: TDateField() : TDateTimeField(ftDate) {} };
class TTimeField : public TDateTimeField { public: TTimeField() : TDateTimeField(ftTime) {} };

// Any value, kept as given (variant columns, binary and object columns).
// An object value (a chapter, an interface) has no text of its own: it shows as "(DATASET)" for a
// chapter column and "(OBJECT)" otherwise.
class TVariantField : public TField {
public:
    TVariantField() : TField(ftVariant) {}
    explicit TVariantField(TFieldType type) : TField(type) {}
protected:
    std::string GetText(bool displayText) const override;
};

// The field type for an ADO column type; ftUnknown for a type that gets no field.
TFieldType fieldTypeOfColumn(int adoType) noexcept;
// A field of the class for that field type.
std::unique_ptr<TField> CreateField(TFieldType type);

} // namespace kv
