/*
 * Text is turned into a date-time in one of four ways, picked in this order: an empty text clears
 * the field, a period format reads a month and year, an hour count is read when countsHours holds,
 * and anything else goes through the edit mask and the edit format. GetText formats with
 * textFormat and adds the hours of whole days when hours are counted. Both directions use the
 * current formatSettings separators, so the text they give and take follows the thread's regional
 * settings.
 */
#include "platform/dataset/TDateTimeFieldBr.h"

#include "platform/dataset/FieldErrors.h"
#include "platform/dataset/StrToDateTimeWithFormat.h"
#include "runtime/dataset/EditMask.h"

#include <cmath>
#include <cstdint>

namespace kv {

namespace {

bool holds(std::string_view format, char upper)
{
    // This works only for capital letters: 'D' gives 'd'.
    const char lower = static_cast<char>(upper - 'A' + 'a');
    return format.find(upper) != std::string_view::npos || format.find(lower) != std::string_view::npos;
}

dataset::EditMask maskOf(std::string_view mask)
{
    const FormatSettings& fs = formatSettings();
    return dataset::EditMask(mask, static_cast<unsigned char>(fs.dateSeparator),
                             static_cast<unsigned char>(fs.timeSeparator));
}

} // namespace

void TDateTimeFieldBr::setEditFormat(std::string format)
{
    // An unchanged format returns early, so the dataset's views are not repainted for nothing.
    if (format == editFormat_) return;
    editFormat_ = std::move(format);
    PropertyChanged(false);
}

bool TDateTimeFieldBr::isPeriodFormat() const
{
    const std::string& f = DisplayFormat();
    return holds(f, 'Y') && holds(f, 'M') && !holds(f, 'H') && !holds(f, 'D');
}

bool TDateTimeFieldBr::hasDay() const { return holds(DisplayFormat(), 'D'); }

bool TDateTimeFieldBr::hasHour() const { return holds(DisplayFormat(), 'H'); }

std::string TDateTimeFieldBr::textFormat(bool displayText) const
{
    if (displayText && !DisplayFormat().empty()) return DisplayFormat();
    // Under a period format the edit text falls back to the DisplayFormat when no edit format is
    // set. For example, with display "mm/yyyy" and an empty edit format, the edit text is
    // "03/2024" rather than a full date.
    if ((!displayText && !editFormat_.empty()) || isPeriodFormat())
        return isPeriodFormat() && editFormat_.empty() ? DisplayFormat() : editFormat_;
    return "c";   // the short date, then the long time unless it is midnight
}

// Under an hour count the hours of the whole days go before the first time separator: 1.5 days
// under "hh:nn" shows "36:00". A text whose first part is no number is left as formatted.
std::string TDateTimeFieldBr::GetText(bool displayText) const
{
    if (IsNull()) return {};
    const TDateTime value = AsDateTime();
    std::string text = FormatDateTime(textFormat(displayText), value);
    if (!countsHours()) return text;
    // Without a time separator there is no hour part to adjust, so the text stays as formatted.
    const auto end = text.find(formatSettings().timeSeparator);
    if (end == std::string::npos) return text;
    try {
        const std::int64_t hours = StrToInt(std::string_view(text).substr(0, end));
        // Here trunc keeps only the whole days: 2.25 under "hh:nn" formats as "06:00", and 6 +
        // 24*2 gives "54:00".
        return IntToStr(hours + 24 * static_cast<std::int64_t>(std::trunc(value))) + text.substr(end);
    } catch (const EConvertError&) {
        return text;
    }
}

bool TDateTimeFieldBr::isEmptyText(std::string_view text) const
{
    if (text.empty()) return true;
    // Without an edit mask, only the empty text counts as empty.
    if (EditMask().empty()) return false;
    const dataset::EditMask mask = maskOf(EditMask());
    return text == mask.emptyText() || mask.isBlank(text);
}

// The kind of value the DisplayFormat asks for, as the 1248 message names it.
std::string_view TDateTimeFieldBr::kind() const
{
    if (hasDay() == hasHour()) return "fecha-hora";
    return hasDay() ? "fecha" : "hora";
}

void TDateTimeFieldBr::SetText(std::string_view text)
{
    // Emptiness is tested first, so a blank masked text clears the field even under a period or
    // hour-count format.
    if (isEmptyText(text)) return clear();
    if (isPeriodFormat()) return setPeriod(text);
    if (countsHours()) return setHourCount(text);
    setDateTime(text);
}

void TDateTimeFieldBr::clear()
{
    try {
        // Any Exception from Clear is reported as the catalogue's EmptyDateRefused error.
        Clear();
    } catch (const Exception&) {
        field_errors::EmptyDateRefused();
    }
}

void TDateTimeFieldBr::storeInRange(TDateTime value)
{
    // Both ends of the range are allowed.
    if (value < MinDate || value > MaxDate) field_errors::DateOutOfRange();
    setAsDateTime(value);
}

// A period is the first day of its month.
void TDateTimeFieldBr::setPeriod(std::string_view text)
{
    std::string date = "01";
    // Under '/' as the date separator, "03/2024" becomes "01/03/2024 00:00".
    date.append(1, formatSettings().dateSeparator).append(text).append(" 00:00");
    TDateTime value = 0;
    try {
        value = StrToDateTimeWithFormat(date, "dd/mm/yyyy hh:00");
    } catch (const EConvertError&) {
        field_errors::InvalidPeriod();
    }
    storeInRange(value);
}

// "36:30" is read as 12:30 on the day after day 0. Hour counts have no range to check.
void TDateTimeFieldBr::setHourCount(std::string_view text)
{
    TDateTime value = 0;
    try {
        const auto end = text.find(formatSettings().timeSeparator);
        if (end == std::string_view::npos) throw EConvertError("no time separator");
        const int hours = StrToInt(text.substr(0, end));
        // "49:15" gives hours 49, the time "1:15" and 2 whole days. Any Exception, including a
        // missing separator or a part that is not a number, becomes InvalidHourCount.
        const std::string time = IntToStr(hours < 24 ? hours : hours % 24) + std::string(text.substr(end));
        value = hours / 24 + StrToTime(time, formatSettings());
    } catch (const Exception&) {
        field_errors::InvalidHourCount();
    }
    setAsDateTime(value);
}

void TDateTimeFieldBr::setDateTime(std::string_view text)
{
    TDateTime value = 0;
    try {
        // The mask is checked before parsing, so a text the mask refuses reports InvalidValue, not
        // the date-kind message.
        if (!EditMask().empty()) maskOf(EditMask()).validate(text);
        // Without an edit format the text is read with the regional date and time formats.
        value = editFormat_.empty() ? StrToDateTime(text, formatSettings()) : StrToDateTimeWithFormat(text, editFormat_);
    } catch (const dataset::EEditMaskError&) {
        field_errors::InvalidValue();
    } catch (const EConvertError&) {
        field_errors::InvalidDateTime(kind(), text);
    }
    storeInRange(value);
}

} // namespace kv
