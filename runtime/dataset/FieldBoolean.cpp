/*
 * Gives boolean fields their text form: the DisplayValues string, split at its first semicolon,
 * supplies the texts for true and false. GetAsString picks one of these by the stored value.
 * SetAsString accepts a text that begins either part, ignoring case, and stores true or false.
 */
#include "runtime/dataset/FieldKinds.h"

#include "runtime/dataset/DataSetErrors.h"
#include "runtime/text/Text.h"

namespace kv {

TBooleanField::TBooleanField() : TField(ftBoolean) {}

void TBooleanField::setDisplayValues(std::string values)
{
    displayValues_ = std::move(values);
    // Only the first semicolon splits, so "Yes;No;Maybe" gives true "Yes" and false "No;Maybe";
    // without a semicolon the whole string is the true text and false has none.
    const auto semicolon = displayValues_.find(';');
    if (semicolon == std::string::npos) {
        trueText_ = displayValues_;
        falseText_.clear();
    } else {
        trueText_ = displayValues_.substr(0, semicolon);
        falseText_ = displayValues_.substr(semicolon + 1);
    }
    // An empty string restores the default texts over the empty parts the split above left.
    if (displayValues_.empty()) {
        trueText_ = "True";
        falseText_ = "False";
    }
}

std::string TBooleanField::GetAsString() const
{
    const Variant v = GetAsVariant();
    if (v.isNull()) return {};
    return v.toBool() ? trueText_ : falseText_;
}

void TBooleanField::SetAsString(std::string_view text)
{
    // A text matches when it is no longer than the part and equals its start ignoring case: with
    // "Yes;No", both "y" and "YES" give true, and an empty part matches nothing.
    const auto begins = [&](const std::string& part) {
        return !part.empty() && text.size() <= part.size() && text::equalsIgnoreCase(part.substr(0, text.size()), text);
    };
    if (text.empty()) return Clear();
    // True is tried first, so a text that begins both parts is stored as true.
    if (begins(trueText_)) return SetAsVariant(Variant(true));
    if (begins(falseText_)) return SetAsVariant(Variant(false));
    invalidText(dataset_text::InvalidBoolValue, text);
}

Variant TBooleanField::convertValue(const Variant& value) const { return Variant(value.toBool()); }

} // namespace kv
