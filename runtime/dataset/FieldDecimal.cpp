#include "runtime/dataset/FieldKinds.h"

#include "runtime/dataset/DataSetErrors.h"

namespace kv {

Variant TBCDField::convertValue(const Variant& value) const { return value.changeType(VT_CY); }

Variant TFMTBCDField::convertValue(const Variant& value) const { return value.changeType(VT_DECIMAL); }

// Read through the variant conversion, so the text keeps every digit (no trip through a double).
void TBCDField::SetAsString(std::string_view text)
{
    if (text.find_first_not_of(" \t") == std::string_view::npos) return Clear();
    Variant value;
    try {
        value = convertValue(Variant(text));
    } catch (const Exception&) {
        invalidText(dataset_text::InvalidFloatValue, text);
    }
    SetAsVariant(value);
}

std::string TBCDField::plainText() const { return VarToStr(GetAsVariant()); }

} // namespace kv
