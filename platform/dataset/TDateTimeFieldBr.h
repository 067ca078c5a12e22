#pragma once
// The field class of the client dataset's date-time columns. Beyond the standard date-time field it
// has its own edit format, takes year-month periods ("03/2024" under a "mm/yyyy" display format),
// counts hours past 24 under an hour-only format when AllowAnyTime is on ("36:30" is 1 day 12:30),
// and refuses dates the database cannot store. Its errors are EKovexControl with the catalogue's
// codes (FieldErrors.h); after any of them the field keeps its previous value.

#include "runtime/dataset/FieldKinds.h"

#include <string>
#include <string_view>

namespace kv {

class TDateTimeFieldBr : public TDateTimeField {
public:
    TDateTimeFieldBr() = default;

    // An hour-only DisplayFormat (hours, no day) shows and accepts hour counts of 24 and more.
    bool AllowAnyTime() const noexcept { return allowAnyTime_; }
    void setAllowAnyTime(bool value) { allowAnyTime_ = value; }
    // Kept for the field's users; the field itself does not consult it.
    bool AllowEmptyDate() const noexcept { return allowEmptyDate_; }
    void setAllowEmptyDate(bool value) { allowEmptyDate_ = value; }
    // The format of the edit text; a change repaints the dataset's views.
    const std::string& EditFormat() const noexcept { return editFormat_; }
    void setEditFormat(std::string format);

    // The range of dates the database stores: 1 January 1753 to 31 December 9999, 00:00.
    static constexpr TDateTime MinDate = -53688.0;
    static constexpr TDateTime MaxDate = 2958465.0;

protected:
    std::string GetText(bool displayText) const override;
    void SetText(std::string_view text) override;

private:
    // Tests on the DisplayFormat, ignoring case.
    bool isPeriodFormat() const;   // year and month, no day and no hour
    bool hasDay() const;
    bool hasHour() const;
    bool countsHours() const { return allowAnyTime_ && hasHour() && !hasDay(); }
    std::string textFormat(bool displayText) const;
    bool isEmptyText(std::string_view text) const;
    std::string_view kind() const;

    void clear();
    void setPeriod(std::string_view text);
    void setHourCount(std::string_view text);
    void setDateTime(std::string_view text);
    void storeInRange(TDateTime value);

    bool allowAnyTime_ = false;
    bool allowEmptyDate_ = true;
    std::string editFormat_;
};

} // namespace kv
