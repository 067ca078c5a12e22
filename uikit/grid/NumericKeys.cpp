// The numeric key filter: widths against the display format, sign toggling, one decimal separator.

#include "uikit/grid/NumericKeys.h"

#include <algorithm>

namespace kv::uikit {

// Clamps the selection before splicing: start into [0, size], end into [start, size]; for "12.5"
// with selStart 1 and selLength 10, end becomes 4, so inserting "9" gives "19".
std::string EditorText::replaced(std::string_view insert) const
{
    const auto size = int(text.size());
    const int start = std::clamp(selStart, 0, size);
    const int end = std::clamp(start + std::max(selLength, 0), start, size);
    return text.substr(0, std::size_t(start)) + std::string(insert) + text.substr(std::size_t(end));
}

namespace {

struct Widths {
    int integer;
    int decimals;
};

// Integer width is the count before the first separator and decimals the count after it, so
// "###0.00" gives {4, 2}; with no separator the whole text is integer.
Widths widthsOf(std::string_view text, char separator)
{
    const auto at = text.find(separator);
    if (at == std::string_view::npos) return {int(text.size()), 0};
    return {int(at), int(text.size() - at - 1)};
}

bool hasSign(std::string_view text) { return text.find_first_of("-+") != std::string_view::npos; }

} // namespace

// An empty format lets anything through; a sign anywhere takes one off the integer width, so
// "-123,4" with ',' is {3, 1} and fits "###0.00".
bool FitsDisplayFormat(std::string_view text, std::string_view format, char decimalSeparator)
{
    if (format.empty()) return true;
    const Widths allowed = widthsOf(format, '.');
    Widths typed = widthsOf(text, decimalSeparator);
    if (hasSign(text)) --typed.integer;
    return typed.integer <= allowed.integer && typed.decimals <= allowed.decimals;
}

std::string NumericFormatOf(std::string_view displayFormat, std::string_view editMask)
{
    const auto blank = [](std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; };
    return !blank(displayFormat) && blank(editMask) ? std::string(displayFormat) : std::string();
}

NumericKeyResult CheckNumericChar(char32_t key, const EditorText& editor, std::string_view format,
                                  char decimalSeparator)
{
    NumericKeyResult result;
    // A digit is judged on the text it would produce, with the selection replaced by it.
    if (key >= U'0' && key <= U'9') {
        result.accepted = FitsDisplayFormat(editor.replaced(std::string(1, char(key))), format, decimalSeparator);
        return result;
    }
    if (key == U'-' || key == U'+') {
        if (editor.selectsAll()) {
            result.accepted = true;
            return result;
        }
        const std::string& old = editor.text;
        const bool signed_ = hasSign(old);
        // A signed text loses its first character; an unsigned one gets the typed sign in front.
        const std::string toggled = signed_ ? old.substr(1) : std::string(1, char(key)) + old;
        if (FitsDisplayFormat(toggled, format, decimalSeparator)) {
            result.replaceText = true;
            result.newText = toggled;
            // The caret lands after a newly added sign only when the caret was at the start: "12"
            // at 0 becomes "-12" with caret 1.
            result.caret = editor.selStart != 0 || signed_ ? int(old.size()) : 1;
        }
        return result;   // the sign itself is never typed here
    }
    // The cast through unsigned char lets a separator byte above 127 compare equal to its key.
    if (key == char32_t(static_cast<unsigned char>(decimalSeparator))) {
        result.accepted = format.find('.') != std::string_view::npos &&
                          editor.text.find(decimalSeparator) == std::string::npos;
        return result;
    }
    result.accepted = true;
    return result;
}

} // namespace kv::uikit
