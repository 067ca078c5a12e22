/*
 * Compiles a block of template text into a list of pieces, both literal runs and placeholders
 * bound to a field, a date field or the formatted result, so each row only walks the pieces.
 * compileItem binds every placeholder kind and records the result fields' indexes that Value
 * pieces use. compileGroup binds only names from a given list. appendTo then writes each piece for
 * the recordset's current row, HTML-escaping every value, while literal and unknown-placeholder
 * text is copied as stored.
 */
#include "dashboard/template/TagPattern.h"

#include "dashboard/template/HtmlText.h"
#include "dashboard/template/IndicatorValueFormat.h"

#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"
#include "runtime/variant/Variant.h"

#include <algorithm>
#include <unordered_map>

namespace kv::dashboard {

namespace {

constexpr std::string_view kDefaultDateFormat = "hh:NN:ss dd/mm/yyyy";

// The special names of an item and the date field each one shows.
struct DateName {
    std::string_view name;
    std::string_view field;
};
constexpr DateName kDateNames[] = {
    {"fechahorafinalizacionejecucion", "FinUltimaEjecucion"},
    {"fechahorafinalizacionejecucionanterior", "FinUltimaEjecucionAnt"},
    {"fechahorainicioejecucion", "InicioUltimaEjecucion"},
    {"fechahorainicioejecucionanterior", "InicioUltimaEjecucionAnt"},
};

// Index of the first field of that name (ignoring case), -1 when there is none.
int fieldIndex(const Fields& fields, std::string_view name)
{
    // Both sides are folded before comparing, so when two fields differ only in case, the first
    // one wins.
    const std::string wanted = text::fold(name);
    for (int i = 0; i < fields.Count(); ++i)
        if (text::fold(fields.Item(i).Name()) == wanted) return i;
    return -1;
}

Variant valueOf(const Recordset& rs, int index, std::string_view name)
{
    // A field missing at compile time (index -1) is read by name, so the failure surfaces when a
    // row is rendered.
    return index >= 0 ? rs.Value(index) : rs.Value(name);   // by name raises "not found" as reading does
}

// Finds the first ">" at or after a position, moving forward only, so a scan stays linear however
// many "<#" there are.
class CloseFinder {
public:
    explicit CloseFinder(std::string_view text) : text_(text) {}
    std::size_t from(std::size_t pos)
    {
        // A '>' already found is reused while it is at or after pos; otherwise the text is
        // searched again from pos, so "<#a<#b>" shares one search for both opens.
        if (next_ == std::string_view::npos || next_ < pos) next_ = pos < text_.size() ? text_.find('>', pos) : std::string_view::npos;
        return next_;
    }

private:
    std::string_view text_;
    std::size_t next_ = 0;
};

} // namespace

void TagPattern::addLiteral(std::string_view text)
{
    if (text.empty()) return;
    // Adjacent literals merge into one piece, so appendTo makes one append per run of text.
    if (pieces_.empty() || pieces_.back().kind != Kind::Literal) pieces_.push_back(Piece{});
    pieces_.back().text += text;
}

TagPattern::Piece TagPattern::itemPiece(std::string_view tagText, const Fields& fields)
{
    const std::size_t semicolon = tagText.find(';');
    const std::string_view name = tagText.substr(0, semicolon);
    // Only the first ';' splits the tag, so "a;b;c" has the name "a" and the format "b;c".
    const std::string_view format = semicolon == std::string_view::npos ? std::string_view() : tagText.substr(semicolon + 1);
    const std::string folded = text::fold(name);
    Piece piece;
    // Value pieces carry no field; their text comes from the Resultado fields whose indexes
    // compileItem stores in result_.
    if (folded == "valor" || folded == "valoranterior") {
        piece.kind = folded == "valor" ? Kind::Value : Kind::PreviousValue;
        return piece;
    }
    for (const DateName& date : kDateNames) {
        if (folded != date.name) continue;
        piece.kind = Kind::Date;
        // For dates, `text` holds the format and `name` the real field, which may be absent from
        // the recordset.
        piece.text = format.empty() ? kDefaultDateFormat : format;
        piece.name = date.field;
        piece.field = fieldIndex(fields, date.field);
        return piece;
    }
    piece.field = fieldIndex(fields, name);
    if (piece.field >= 0) {
        piece.kind = Kind::Field;
        piece.name = name;
        return piece;
    }
    // Shown in place as text (escaped, so the browser does not take it for a tag) and explained by
    // the field list at the foot of the page.
    piece.kind = Kind::Unknown;
    // The name is escaped together with the notice because appendTo copies Unknown pieces without
    // escaping.
    piece.text = escapeHtml("<Campo " + std::string(name) + " desconocido, revise la lista al pie>");
    unknownField_ = true;
    return piece;
}

TagPattern TagPattern::compileItem(std::string_view item, const Fields& fields)
{
    TagPattern pattern;
    // These indexes are found once per compile; an index of -1 makes resultText read that field by
    // name.
    pattern.result_ = {fieldIndex(fields, "ResultadoFunciono"), fieldIndex(fields, "ResultadoValor"),
                       fieldIndex(fields, "ResultadoTipo"),     fieldIndex(fields, "ResultadoFormato"),
                       fieldIndex(fields, "ResultadoAntFunciono"), fieldIndex(fields, "ResultadoAntValor")};

    // The placeholders in order of first appearance, up to the first empty or unclosed one.
    std::unordered_map<std::string, std::size_t> known;   // folded placeholder text -> index in `bound`
    std::vector<Piece> bound;
    std::size_t longest = 0;
    // In "<#A> <#> <#B>" the empty "<#>" stops this pass, so "<#B>" is never bound and stays
    // literal text.
    for (std::size_t pos = 0;;) {
        const std::size_t open = item.find("<#", pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = item.find('>', open + 2);
        if (close == std::string_view::npos) break;
        const std::string_view tagText = item.substr(open + 2, close - open - 2);
        if (tagText.substr(0, tagText.find(';')).empty()) break;
        const std::string_view whole = item.substr(open, close - open + 1);
        // The key is the folded whole tag, format included, so "<#Valor>" and "<#VALOR>" share one
        // piece while "<#Valor;x>" gets its own.
        auto [it, added] = known.try_emplace(text::fold(whole), bound.size());
        if (added) {
            bound.push_back(pattern.itemPiece(tagText, fields));
            longest = std::max(longest, it->first.size());
        }
        pos = close + 1;
    }

    // Every occurrence of those placeholders, anywhere in the block, becomes its piece.
    CloseFinder closes(item);
    std::size_t literalStart = 0;
    // This pass uses CloseFinder because it may step forward one byte at a time past unmatched
    // "<#", which would otherwise search for the same '>' again and again.
    for (std::size_t pos = 0; !known.empty();) {
        const std::size_t open = item.find("<#", pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = closes.from(open + 2);
        if (close == std::string_view::npos) break;
        const std::string_view whole = item.substr(open, close - open + 1);
        // Folding changes a character's length by at most three bytes to one, so longer texts
        // cannot match and are not folded.
        const auto it = whole.size() <= 3 * longest ? known.find(text::fold(whole)) : known.end();
        if (it == known.end()) {
            // An unmatched "<#" stays literal and the scan resumes one byte later, so in
            // "<#x<#Valor>" the outer text is unknown but "<#Valor>" is still found.
            pos = open + 1;
            continue;
        }
        pattern.addLiteral(item.substr(literalStart, open - literalStart));
        // Pieces are copied from `bound`, so a placeholder used several times is resolved only
        // once.
        pattern.pieces_.push_back(bound[it->second]);
        pos = literalStart = close + 1;
    }
    pattern.addLiteral(item.substr(literalStart));
    return pattern;
}

TagPattern TagPattern::compileGroup(std::string_view block, const Fields& fields, const std::vector<std::string>& names)
{
    TagPattern pattern;
    CloseFinder closes(block);
    std::size_t literalStart = 0;
    for (std::size_t pos = 0;;) {
        const std::size_t open = block.find("<#", pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = closes.from(open + 2);
        if (close == std::string_view::npos) break;
        // The whole tag text is compared, so "<#Empresa;x>" is left unreplaced in headers and
        // footers.
        const std::string_view tagText = block.substr(open + 2, close - open - 2);
        const auto name = std::find_if(names.begin(), names.end(),
                                       [&](const std::string& n) { return text::equalsIgnoreCase(n, tagText); });
        if (name == names.end()) {
            pos = open + 1;
            continue;
        }
        pattern.addLiteral(block.substr(literalStart, open - literalStart));
        Piece piece;
        piece.kind = Kind::Field;
        piece.name = *name;
        // The name comes from the list, not the tag, and may be missing from the fields; reading
        // then goes by name.
        piece.field = fieldIndex(fields, *name);
        pattern.pieces_.push_back(std::move(piece));
        pos = literalStart = close + 1;
    }
    pattern.addLiteral(block.substr(literalStart));
    return pattern;
}

std::string TagPattern::resultText(const Recordset& rs, bool previous, const FormatSettings& page) const
{
    const auto text = [&](int index, std::string_view name) { return VarToStr(valueOf(rs, index, name)); };
    // A previous value swaps only the worked and value fields; type and format come from the
    // current result.
    const std::string worked = previous ? text(result_.previousWorked, "ResultadoAntFunciono")
                                        : text(result_.worked, "ResultadoFunciono");
    const std::string value = previous ? text(result_.previousValue, "ResultadoAntValor") : text(result_.value, "ResultadoValor");
    return FormatResult(worked, value, text(result_.type, "ResultadoTipo"), text(result_.format, "ResultadoFormato"), page);
}

void TagPattern::appendTo(std::string& out, const Recordset& rs, const FormatSettings& page) const
{
    for (const Piece& piece : pieces_) {
        switch (piece.kind) {
        case Kind::Literal:
        case Kind::Unknown: out += piece.text; break;
        // FormatResult returns plain text, so escaping it here keeps a value such as "a<b" from
        // opening a tag.
        case Kind::Value: appendEscapedHtml(out, resultText(rs, false, page)); break;
        case Kind::PreviousValue: appendEscapedHtml(out, resultText(rs, true, page)); break;
        case Kind::Field: appendEscapedHtml(out, VarToStr(valueOf(rs, piece.field, piece.name))); break;
        case Kind::Date:
            // The date is formatted with the piece's format and the page's separators; a failed
            // conversion is not caught here.
            appendEscapedHtml(out, FormatDateTime(piece.text, valueOf(rs, piece.field, piece.name).toDate(), page));
            break;
        }
    }
}

} // namespace kv::dashboard
