#pragma once
// One token of a command text. The kinds keep their numbers because callers store and compare
// them as small integers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::sql {

enum class TokenKind : std::uint8_t {
    Comment = 0,        // text after the comment marker, blanks trimmed
    EndOfText = 1,      // always the last token; empty text
    Error = 2,          // the source characters exactly as they stand
    HexNumber = 3,      // the digits only, without "0x" or "$"
    Identifier = 4,     // as written
    Integer = 5,        // the digits
    Keyword = 6,        // upper case
    DecimalNumber = 7,  // digits, "." and digits (possibly none after the point)
    Separator = 8,      // one character of the separator set (blanks and line breaks included)
    String = 9,         // between the quotes, quotes removed; a doubled '' stays doubled
};

// A plain record: the scanner fills it, callers read it. Column and Length locate the token in the
// source by byte (quotes, "0x" and "$" prefixes and comment markers included), so the exact source
// of any token can be recovered even where Text drops its delimiters.
struct TToken {
    TokenKind Kind = TokenKind::EndOfText;
    std::string Text;
    int Line = 1;                 // lines are not counted
    std::size_t Column = 0;       // 1-based byte position of the token's first source character
    std::size_t Length = 0;       // source bytes the token covers
    char Quote = 0;               // for a string: the quote that delimited it (' or "); 0 otherwise
    int Tag = 0;                  // free for the caller (the scanner sets it to 0)
};

} // namespace kv::sql
