#pragma once
// Edit masks as the Delphi run-time library writes them ("!99/99/0000;1;_"): the shape a field's
// text must take while it is edited. A mask has up to three fields separated by ';': the mask
// itself, whether literal characters are saved with the data ('0' no, anything else yes; yes when
// absent) and the character shown in empty positions ('_' when absent).
//
// Mask characters: ! optional positions become leading blanks instead of trailing ones;
// > upper case from here; < lower case from here; <> no case change; \ the next character is a
// literal; L letter required; l letter optional; A letter or digit required; a letter or digit
// optional; C any character required; c any character optional; 0 digit required; 9 digit optional;
// # digit or sign optional; : the time separator; / the date separator; ; separates the fields
// (\; is a literal ';'); _ a literal blank. Anything else is a literal.
//
// Texts are UTF-8; every position below counts characters (code points), never bytes. A letter is
// any cased Unicode letter (ñ, á, ω, ж) and ª, º; case changes touch a-z, A-Z, the Spanish accented
// vowels, ü and ñ only, the same on every machine. A space never fills a position: it reads as empty.

#include "runtime/core/Exceptions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::dataset {

// An edited text that its mask refuses: a required position left empty, or a character its
// position does not take. Position() is the first such position, in characters.
class EEditMaskError : public kv::Exception {
public:
    EEditMaskError(std::string message, std::size_t position)
        : Exception(std::move(message)), position_(position)
    {
    }
    std::size_t Position() const noexcept { return position_; }
    const char* ClassName() const noexcept override { return "EEditMaskError"; }
    bool InheritsFrom(std::string_view name) const noexcept override
    {
        return sameName(name, "EEditMaskError") || Exception::InheritsFrom(name);
    }

private:
    std::size_t position_;
};

enum class MaskCharClass { Literal, Letter, AlphaNumeric, AnyChar, Digit, DigitOrSign };
enum class MaskCase { Keep, Upper, Lower };

// One character position of the edit text.
struct MaskPosition {
    MaskCharClass charClass = MaskCharClass::Literal;
    bool required = false;
    MaskCase caseRule = MaskCase::Keep;
    char32_t literal = 0;   // what a literal position always shows
};

class EditMask {
public:
    // The separators are the ones ':' and '/' stand for: pass the current FormatSettings' ones.
    explicit EditMask(std::string_view mask, char32_t dateSeparator = U'/', char32_t timeSeparator = U':');

    // An empty mask shapes nothing: texts pass through unchanged and every character is taken.
    bool isEmpty() const { return positions_.empty(); }
    const std::vector<MaskPosition>& positions() const { return positions_; }
    bool savesLiterals() const { return saveLiterals_; }
    bool leadingBlanks() const { return leadingBlanks_; }
    char32_t blank() const { return blank_; }

    // The value laid into the mask, empty positions shown as `shown`. A value that holds the
    // literals (masks that save them) has them matched in place; one without gets them inserted.
    // Values fill from the left, or from the right under '!'. Case rules apply; characters the
    // positions would refuse are laid in as they are (validate() reports them).
    std::string format(std::string_view value, char32_t shown) const;
    // Delphi's FormatMaskText: empty positions are spaces.
    std::string formatMaskText(std::string_view value) const { return format(value, U' '); }
    // What an editor shows for a value: empty positions are the mask's blank character.
    std::string editText(std::string_view value) const { return format(value, blank_); }
    // The mask applied to an empty text ("  /  /    "): a field reads a text equal to it as empty.
    std::string emptyText() const { return formatMaskText({}); }
    // True when no editable position of the edit text is filled.
    bool isBlank(std::string_view editText) const;

    // The first position that makes the edit text invalid, or none. The mask's blank character and
    // a space both mark an empty position; positions past the end of the text are empty.
    std::optional<std::size_t> firstInvalidPosition(std::string_view editText) const;
    // Throws EEditMaskError at firstInvalidPosition, if any.
    void validate(std::string_view editText) const;
    // The value to store: empty positions become spaces and literals stay only when the mask saves
    // them. Without literals the value is trimmed of blanks: leading ones under '!', else trailing.
    std::string storedText(std::string_view editText) const;

    // Editing helpers for an in-place editor.
    bool isEditable(std::size_t pos) const;
    // The character as it enters position `pos` (case rule applied), or none when refused.
    std::optional<char32_t> accept(std::size_t pos, char32_t c) const;
    std::optional<std::size_t> nextEditable(std::size_t from) const;       // at or after `from`
    std::optional<std::size_t> previousEditable(std::size_t from) const;   // at or before `from`
    // The edit text with `c` typed at `pos`, or none when the position refuses it.
    std::optional<std::string> typeAt(std::string_view editText, std::size_t pos, char32_t c) const;
    // The edit text with the position emptied (it shows the blank character); literals stay.
    std::string clearAt(std::string_view editText, std::size_t pos) const;

private:
    std::u32string shaped(std::string_view editText) const;   // one character per position
    bool isEmptyChar(char32_t c) const { return c == U' ' || c == blank_; }

    std::vector<MaskPosition> positions_;
    bool saveLiterals_ = true;
    bool leadingBlanks_ = false;
    char32_t blank_ = U'_';
};

// Delphi's FormatMaskText with the given separators.
std::string FormatMaskText(std::string_view mask, std::string_view value, char32_t dateSeparator = U'/',
                           char32_t timeSeparator = U':');

} // namespace kv::dataset
