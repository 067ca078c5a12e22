// Whole texts through a mask: laying a value into it, checking an edited text, and taking the
// value to store back out of it.

#include "runtime/dataset/EditMask.h"

#include "runtime/dataset/EditMaskChars.h"

#include <algorithm>

namespace kv::dataset {

namespace {

// The run-time library's own text for a refused edit.
constexpr const char* invalidInput = "Invalid input value.  Use escape key to abandon changes";

} // namespace

std::string EditMask::format(std::string_view value, char32_t shown) const
{
    if (isEmpty())
        return std::string(value);
    const std::u32string v = maskchars::decode(value);
    const std::size_t n = positions_.size();
    // Under '!' both the mask and the value are walked from their ends, so a short value lands
    // against the right edge and the optional positions on the left stay blank.
    const auto at = [&](std::size_t k) -> const MaskPosition& { return positions_[leadingBlanks_ ? n - 1 - k : k]; };
    const auto valueAt = [&](std::size_t k) { return v[leadingBlanks_ ? v.size() - 1 - k : k]; };

    // The first literal after each step of the walk: a value character equal to it that the
    // position would refuse belongs to that literal, and the position stays empty.
    std::u32string upcoming(n, 0);
    for (std::size_t k = n; k-- > 1;)
        upcoming[k - 1] = at(k).charClass == MaskCharClass::Literal ? at(k).literal : upcoming[k];

    std::u32string out(n, shown);
    std::size_t taken = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const MaskPosition& position = at(k);
        char32_t& slot = out[leadingBlanks_ ? n - 1 - k : k];
        if (position.charClass == MaskCharClass::Literal) {
            slot = position.literal;
            if (saveLiterals_ && taken < v.size() && valueAt(taken) == position.literal)
                ++taken;
            continue;
        }
        if (taken == v.size())
            continue;
        const char32_t c = valueAt(taken);
        if (saveLiterals_ && upcoming[k] != 0 && c == upcoming[k] && !maskchars::takes(position.charClass, c))
            continue;
        ++taken;
        if (c != U' ')
            slot = maskchars::applyCase(position.caseRule, c);
    }
    return maskchars::encode(out);
}

bool EditMask::isBlank(std::string_view editText) const
{
    if (isEmpty())
        return editText.find_first_not_of(' ') == std::string_view::npos;
    const std::u32string text = shaped(editText);
    for (std::size_t pos = 0; pos < text.size(); ++pos)
        if (isEditable(pos) && text[pos] != blank_)
            return false;
    return true;
}

std::optional<std::size_t> EditMask::firstInvalidPosition(std::string_view editText) const
{
    const std::u32string text = maskchars::decode(editText);
    for (std::size_t pos = 0; pos < positions_.size(); ++pos) {
        const MaskPosition& position = positions_[pos];
        if (position.charClass == MaskCharClass::Literal)
            continue;
        const char32_t c = pos < text.size() ? text[pos] : blank_;
        if (isEmptyChar(c) ? position.required : !maskchars::takes(position.charClass, c))
            return pos;
    }
    return std::nullopt;
}

void EditMask::validate(std::string_view editText) const
{
    if (const std::optional<std::size_t> pos = firstInvalidPosition(editText))
        throw EEditMaskError(invalidInput, *pos);
}

std::string EditMask::storedText(std::string_view editText) const
{
    if (isEmpty())
        return std::string(editText);
    const std::u32string text = shaped(editText);
    std::u32string out;
    for (std::size_t pos = 0; pos < positions_.size(); ++pos) {
        if (positions_[pos].charClass == MaskCharClass::Literal) {
            if (saveLiterals_)
                out += positions_[pos].literal;
        } else {
            out += text[pos] == blank_ ? U' ' : text[pos];
        }
    }
    // With its literals the value keeps the mask's shape, so it reads back into the same positions;
    // without them only the blanks on the side the value is aligned away from can go.
    if (!saveLiterals_) {
        if (leadingBlanks_)
            out.erase(0, std::min(out.find_first_not_of(U' '), out.size()));
        else
            out.erase(std::min(out.find_last_not_of(U' ') + 1, out.size()));
    }
    return maskchars::encode(out);
}

std::string FormatMaskText(std::string_view mask, std::string_view value, char32_t dateSeparator,
                           char32_t timeSeparator)
{
    return EditMask(mask, dateSeparator, timeSeparator).formatMaskText(value);
}

} // namespace kv::dataset
