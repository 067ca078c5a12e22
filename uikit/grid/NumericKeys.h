#pragma once
// The key filter of numeric columns, as pure functions over the editor's text and selection, so the
// grid and its tests share one rule. "Fits" compares the integer and decimal widths of a text with
// those of a display format ("###0.00": four and two); the sign does not count, and the decimal
// separator is the calling thread's current one.

#include <string>
#include <string_view>

namespace kv::uikit {

// The editor's text and its selection (byte offsets into UTF-8 text).
struct EditorText {
    std::string text;
    int selStart = 0;
    int selLength = 0;
    // The text with the selection replaced by `insert`.
    std::string replaced(std::string_view insert) const;
    bool selectsAll() const { return selStart == 0 && selLength >= int(text.size()); }
};

bool FitsDisplayFormat(std::string_view text, std::string_view format, char decimalSeparator);

// What the numeric filter makes of one typed character.
struct NumericKeyResult {
    bool accepted = false;
    // A sign typed into a partly selected text toggles the sign instead: the new editor text and
    // caret (set only when the toggled text fits the format).
    bool replaceText = false;
    std::string newText;
    int caret = 0;
};

// The format the filter checks against: DisplayFormat when set and the edit mask is blank.
std::string NumericFormatOf(std::string_view displayFormat, std::string_view editMask);

// Decides a typed character (not a paste) for a numeric field's editor.
NumericKeyResult CheckNumericChar(char32_t key, const EditorText& editor, std::string_view format,
                                  char decimalSeparator);

} // namespace kv::uikit
