/*
 * Implements the number fields' text handling. TNumericField formats the value through
 * DisplayFormat or EditFormat, or falls back to each subclass's plainText when the format is
 * empty. The integer, large-integer and float fields each parse text with their own converter,
 * clear the field on blank text and report text that fails to parse as invalid. The constructors
 * fill validChars_, the set of characters valid for the kind.
 */
#include "runtime/dataset/FieldKinds.h"

#include "runtime/dataset/DataSetErrors.h"
#include "runtime/text/Text.h"

namespace kv {

namespace {

bool blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

} // namespace

TNumericField::TNumericField(TFieldType type) : TField(type)
{
    // The set is emptied first, so integer kinds allow only signs and digits.
    validChars_.reset();
    for (char c : std::string_view("+-0123456789")) validChars_.set(static_cast<unsigned char>(c));
}

std::string TNumericField::GetText(bool displayText) const
{
    if (IsNull()) return {};
    const std::string& format = displayText ? DisplayFormat() : editFormat_;
    if (format.empty()) return plainText();
    // A format is applied to the value read as a double, for integer kinds as well.
    return FormatFloat(format, AsFloat());
}

void TIntegerField::SetAsString(std::string_view text)
{
    if (blank(text)) return Clear();
    std::int32_t value = 0;
    try {
        value = StrToInt(text);
    } catch (const EConvertError&) {
        invalidText(dataset_text::InvalidIntegerValue, text);
    }
    SetAsVariant(Variant(value));
}

Variant TIntegerField::convertValue(const Variant& value) const { return value.changeType(VT_I4); }

std::string TIntegerField::plainText() const { return IntToStr(AsInteger()); }

void TLargeintField::SetAsString(std::string_view text)
{
    if (blank(text)) return Clear();
    std::int64_t value = 0;
    try {
        value = StrToInt64(text);
    } catch (const EConvertError&) {
        invalidText(dataset_text::InvalidIntegerValue, text);
    }
    SetAsVariant(Variant(value));
}

Variant TLargeintField::convertValue(const Variant& value) const { return value.changeType(VT_I8); }

std::string TLargeintField::plainText() const { return IntToStr(GetAsVariant().toInt64()); }

TFloatField::TFloatField(TFieldType type) : TNumericField(type)
{
    // Float kinds add the exponent letters and the decimal separator current when the field is
    // built; the set is not updated later.
    for (char c : std::string_view("Ee")) validChars_.set(static_cast<unsigned char>(c));
    validChars_.set(static_cast<unsigned char>(formatSettings().decimalSeparator));
}

void TFloatField::SetAsString(std::string_view text)
{
    if (blank(text)) return Clear();
    double value = 0;
    try {
        // Parsed with the same settings whose decimal separator the constructor allowed.
        value = StrToFloat(text, formatSettings());
    } catch (const EConvertError&) {
        invalidText(dataset_text::InvalidFloatValue, text);
    }
    SetAsVariant(Variant(value));
}

Variant TFloatField::convertValue(const Variant& value) const { return value.changeType(VT_R8); }

std::string TFloatField::plainText() const { return FloatToStr(AsFloat(), formatSettings()); }

} // namespace kv
