#include "runtime/dataset/FieldKinds.h"

namespace kv {

namespace {

// The first `count` characters of UTF-8 text (a continuation byte never starts a character).
std::string_view firstChars(std::string_view text, int count)
{
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) return text.substr(0, i);
    }
    return text;
}

} // namespace

Variant TStringField::convertValue(const Variant& value) const
{
    const std::string text = VarToStr(value);
    if (Size() > 0) return Variant(firstChars(text, Size()));
    return Variant(text);
}

// A text field keeps an empty text as an empty text (not Null), as the recordset does.
void TStringField::SetAsString(std::string_view text) { storeValue(convertValue(Variant(text))); }

std::string TVariantField::GetText(bool displayText) const
{
    if (rawValue().deref().isObject()) return DataType() == ftDataSet ? "(DATASET)" : "(OBJECT)";
    return TField::GetText(displayText);
}

} // namespace kv
