#include "runtime/dataset/FieldKinds.h"

#include "runtime/dataset/DataSetErrors.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace kv {

// The range is checked exactly on the currency's ten-thousandths: Precision 5 and Size 2 allow
// -999.99 to 999.99. Currency holds at most 15 digits before the point, so a column that leaves room
// for 15 needs no check.
Variant TBCDField::convertValue(const Variant& value) const
{
    Variant converted = value.changeType(VT_CY);
    const int wholeDigits = precision_ - Size();
    if (precision_ <= 0 || wholeDigits < 0 || wholeDigits >= 15) return converted;
    const int decimals = std::min(Size(), 4);
    std::int64_t highest = 1;
    for (int i = 0; i < wholeDigits + 4; ++i) highest *= 10;
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i) step *= 10;
    highest -= step;
    const std::int64_t raw = converted.toCurrency().raw();
    if (raw > highest || raw < -highest) {
        const double bound = static_cast<double>(highest) / Currency::Scale;
        DatabaseError(Format(dataset_text::FieldRangeError, {converted.toDouble(), DisplayName(), -bound, bound}));
    }
    return converted;
}

Variant TFMTBCDField::convertValue(const Variant& value) const { return value.changeType(VT_DECIMAL); }

// Read through the variant conversion, so the text keeps every digit (no trip through a double).
void TBCDField::SetAsString(std::string_view text)
{
    if (text.find_first_not_of(" \t") == std::string_view::npos) return Clear();
    Variant value;
    try {
        value = convertValue(Variant(text));
    } catch (const EDatabaseError&) {
        throw;   // a number out of the field's range
    } catch (const Exception&) {
        invalidText(dataset_text::InvalidFloatValue, text);
    }
    SetAsVariant(value);
}

std::string TBCDField::plainText() const { return VarToStr(GetAsVariant()); }

} // namespace kv
