// Reading a mask into positions, and the helpers an in-place editor moves and types with.

#include "runtime/dataset/EditMask.h"

#include "runtime/dataset/EditMaskChars.h"

#include <algorithm>

namespace kv::dataset {

namespace {

// The three fields of a mask text. The first ends at the first ';' not escaped by '\'.
struct MaskFields {
    // Everything before the first unescaped ';'. When the text has no ';', this is the whole text.
    std::u32string_view mask;
    // Empty when absent. The constructor reads only its first character.
    std::u32string_view saveLiterals;
    std::u32string_view blank;
};

// Example: "!99/99/0000;1;_" gives mask "!99/99/0000", saveLiterals "1" and blank "_". "0\;0;0"
// gives mask "0\;0" and saveLiterals "0", because the escaped ';' is skipped in pairs.
MaskFields splitFields(std::u32string_view text)
{
    MaskFields fields{text, {}, {}};
    std::size_t i = 0;
    while (i < text.size() && text[i] != U';')
        i += text[i] == U'\\' ? 2 : 1;
    if (i >= text.size())
        return fields;
    fields.mask = text.substr(0, i);
    const std::u32string_view rest = text.substr(i + 1);
    // Only the first ';' of the rest splits it, so later ';' characters stay inside the blank
    // field.
    const std::size_t second = rest.find(U';');
    fields.saveLiterals = rest.substr(0, second);
    if (second != std::u32string_view::npos)
        fields.blank = rest.substr(second + 1);
    return fields;
}

MaskPosition literalAt(char32_t c, MaskCase caseRule)
{
    return MaskPosition{MaskCharClass::Literal, false, caseRule, c};
}

MaskPosition slot(MaskCharClass charClass, bool required, MaskCase caseRule)
{
    return MaskPosition{charClass, required, caseRule, 0};
}

} // namespace

EditMask::EditMask(std::string_view maskText, char32_t dateSeparator, char32_t timeSeparator)
{
    const std::u32string text = maskchars::decode(maskText);
    const MaskFields fields = splitFields(text);
    // Literals are saved unless the second field starts with '0'. An absent or empty field means
    // they are saved.
    saveLiterals_ = fields.saveLiterals.empty() || fields.saveLiterals.front() != U'0';
    // An empty third field keeps the default blank '_'.
    if (!fields.blank.empty())
        blank_ = fields.blank.front();

    MaskCase caseRule = MaskCase::Keep;
    const std::u32string_view mask = fields.mask;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char32_t c = mask[i];
        switch (c) {
        // '!' sets a flag for the whole mask and adds no position. The same holds for the case
        // switches below.
        case U'!': leadingBlanks_ = true; break;
        case U'>': caseRule = MaskCase::Upper; break;
        // "<>" is read as one token that restores Keep. A lone '<' switches to Lower.
        case U'<':
            if (i + 1 < mask.size() && mask[i + 1] == U'>') {
                caseRule = MaskCase::Keep;
                ++i;
            } else {
                caseRule = MaskCase::Lower;
            }
            break;
        case U'\\':
            // A '\' that ends the mask escapes nothing and stands for itself.
            positions_.push_back(literalAt(i + 1 < mask.size() ? mask[++i] : c, caseRule));
            break;
        case U'L': positions_.push_back(slot(MaskCharClass::Letter, true, caseRule)); break;
        case U'l': positions_.push_back(slot(MaskCharClass::Letter, false, caseRule)); break;
        case U'A': positions_.push_back(slot(MaskCharClass::AlphaNumeric, true, caseRule)); break;
        case U'a': positions_.push_back(slot(MaskCharClass::AlphaNumeric, false, caseRule)); break;
        case U'C': positions_.push_back(slot(MaskCharClass::AnyChar, true, caseRule)); break;
        case U'c': positions_.push_back(slot(MaskCharClass::AnyChar, false, caseRule)); break;
        case U'0': positions_.push_back(slot(MaskCharClass::Digit, true, caseRule)); break;
        case U'9': positions_.push_back(slot(MaskCharClass::Digit, false, caseRule)); break;
        case U'#': positions_.push_back(slot(MaskCharClass::DigitOrSign, false, caseRule)); break;
        // The separators are fixed into the literal positions when the mask is built.
        case U':': positions_.push_back(literalAt(timeSeparator, caseRule)); break;
        case U'/': positions_.push_back(literalAt(dateSeparator, caseRule)); break;
        case U'_': positions_.push_back(literalAt(U' ', caseRule)); break;
        default: positions_.push_back(literalAt(c, caseRule)); break;
        }
    }
}

bool EditMask::isEditable(std::size_t pos) const
{
    // An empty mask has no positions, so every index counts as editable.
    if (isEmpty())
        return true;
    return pos < positions_.size() && positions_[pos].charClass != MaskCharClass::Literal;
}

std::optional<char32_t> EditMask::accept(std::size_t pos, char32_t c) const
{
    if (isEmpty())
        return c;
    // isEditable is checked first because it also bounds pos, so positions_[pos] is never read out
    // of range.
    if (!isEditable(pos) || !maskchars::takes(positions_[pos].charClass, c))
        return std::nullopt;
    return maskchars::applyCase(positions_[pos].caseRule, c);
}

std::optional<std::size_t> EditMask::nextEditable(std::size_t from) const
{
    // With no mask every index is editable, so `from` itself is returned, even past the text's
    // end.
    if (isEmpty())
        return from;
    for (std::size_t pos = from; pos < positions_.size(); ++pos)
        if (isEditable(pos))
            return pos;
    return std::nullopt;
}

std::optional<std::size_t> EditMask::previousEditable(std::size_t from) const
{
    if (isEmpty())
        return from;
    if (positions_.empty())
        return std::nullopt;
    // A start past the end is clamped to the last position. The "+1, then pos-- > 0" form reaches
    // 0 without unsigned wraparound. Example: with 3 positions and from = 10, the walk tries 2, 1,
    // 0.
    for (std::size_t pos = std::min(from, positions_.size() - 1) + 1; pos-- > 0;)
        if (isEditable(pos))
            return pos;
    return std::nullopt;
}

std::optional<std::string> EditMask::typeAt(std::string_view editText, std::size_t pos, char32_t c) const
{
    const std::optional<char32_t> accepted = accept(pos, c);
    if (!accepted)
        return std::nullopt;
    // With a mask the text is shaped to one character per position first, so any pos accepted by
    // accept lies inside it.
    std::u32string text = isEmpty() ? maskchars::decode(editText) : shaped(editText);
    if (pos < text.size())
        text[pos] = *accepted;
    else
        text += *accepted;   // only an empty mask lets the text grow
    return maskchars::encode(text);
}

std::string EditMask::clearAt(std::string_view editText, std::size_t pos) const
{
    if (isEmpty()) {
        std::u32string text = maskchars::decode(editText);
        if (pos < text.size())
            text.erase(pos, 1);
        return maskchars::encode(text);
    }
    std::u32string text = shaped(editText);
    // Literal positions keep their character.
    if (isEditable(pos))
        text[pos] = blank_;
    return maskchars::encode(text);
}

// The edit text cut or padded to one character per position, literals put back in place and every
// empty position showing the blank character.
std::u32string EditMask::shaped(std::string_view editText) const
{
    std::u32string text = maskchars::decode(editText);
    // Longer text is cut and shorter text is padded with the blank. Example: mask "00/00" with
    // text "1" gives "1____", and the literal step then gives "1_/__".
    text.resize(positions_.size(), blank_);
    for (std::size_t pos = 0; pos < positions_.size(); ++pos) {
        if (positions_[pos].charClass == MaskCharClass::Literal)
            text[pos] = positions_[pos].literal;
        else if (isEmptyChar(text[pos]))
            text[pos] = blank_;
    }
    return text;
}

} // namespace kv::dataset
