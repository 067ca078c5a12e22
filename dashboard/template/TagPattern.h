#pragma once
// A block of the indicator template compiled once against the recordset's fields: literal text and
// placeholders, each already bound to what replaces it. Rendering a row is then one walk over the
// pieces, and an inserted value is never read again as template text.

#include "runtime/data/Recordset.h"
#include "runtime/delphi/Delphi.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::dashboard {

class TagPattern {
public:
    // The item block: every placeholder "<#name[;format]>" is replaced. Placeholders are taken in
    // the order they first appear, up to the first one with an empty name or without its ">"; each
    // replaces all occurrences of its exact text in the block, ignoring case.
    static TagPattern compileItem(std::string_view item, const Fields& fields);
    // A group header or footer: only the placeholders whose whole tag text is one of `names`
    // (ignoring case) are replaced, by that field's value; any other stays as written.
    static TagPattern compileGroup(std::string_view block, const Fields& fields, const std::vector<std::string>& names);

    // Appends the block for the current row of `rs`, every inserted value HTML-escaped; numbers and
    // dates are written with `page`'s separators. Raises what reading the row raises (a field the
    // recordset lacks, a date that is no date).
    void appendTo(std::string& out, const Recordset& rs, const FormatSettings& page = formatSettings()) const;
    // True when an item placeholder names neither a special name nor a field.
    bool metUnknownField() const { return unknownField_; }

private:
    enum class Kind { Literal, Value, PreviousValue, Date, Field, Unknown };
    struct Piece {
        Kind kind = Kind::Literal;
        std::string text;       // literal text, the date format or the unknown-field text (escaped)
        std::string name;       // the field of Date and Field
        int field = -1;         // its index (-1: the recordset lacks it; reading raises then)
    };
    struct ResultFields {
        int worked = -1, value = -1, type = -1, format = -1, previousWorked = -1, previousValue = -1;
    };

    void addLiteral(std::string_view text);
    Piece itemPiece(std::string_view tagText, const Fields& fields);
    std::string resultText(const Recordset& rs, bool previous, const FormatSettings& page) const;

    std::vector<Piece> pieces_;
    ResultFields result_;
    bool unknownField_ = false;
};

} // namespace kv::dashboard
