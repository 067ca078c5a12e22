/*
 * Reads and writes date, time and date-time fields as text, using the calling thread's format
 * settings and choosing the parser and default format by the field's data type.
 */
#include "runtime/dataset/FieldKinds.h"

#include "runtime/dataset/DataSetErrors.h"

namespace kv {

void TDateTimeField::SetAsString(std::string_view text)
{
    // Text of only spaces and tabs clears the field instead of being parsed.
    if (text.find_first_not_of(" \t") == std::string_view::npos) return Clear();
    TDateTime value = 0;
    try {
        const FormatSettings& fs = formatSettings();
        value = DataType() == ftDate ? StrToDate(text, fs)
              : DataType() == ftTime ? StrToTime(text, fs)
                                     : StrToDateTime(text, fs);
    } catch (const EConvertError&) {
        invalidText(dataset_text::InvalidDateValue, text);
    }
    SetAsVariant(Variant::fromDate(value));
}

Variant TDateTimeField::convertValue(const Variant& value) const { return Variant::fromDate(value.toDate()); }

std::string TDateTimeField::GetText(bool displayText) const
{
    if (IsNull()) return {};
    std::string_view format = "c";   // short date, then the long time unless it is midnight
    // DisplayFormat is used only for display text; edit text always uses the type's default
    // format.
    if (displayText && !DisplayFormat().empty()) format = DisplayFormat();
    else if (DataType() == ftDate) format = "ddddd";
    else if (DataType() == ftTime) format = "tt";
    return FormatDateTime(format, AsDateTime());
}

} // namespace kv
