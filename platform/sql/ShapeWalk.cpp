#include "platform/sql/ShapeWalk.h"

#include "platform/sql/TScannerSQL.h"
#include "runtime/core/Exceptions.h"

#include <charconv>

namespace kv::sql {

namespace {

bool isKeyword(const TToken& token, std::string_view keyword)
{
    return token.Kind == TokenKind::Keyword && token.Text == keyword;
}

bool isSeparator(const TToken& token, char c)
{
    return token.Kind == TokenKind::Separator && token.Text.size() == 1 && token.Text[0] == c;
}

bool endsSelect(const TToken& token)
{
    return isKeyword(token, "ORDER") || isKeyword(token, "GROUP") || isSeparator(token, '}');
}

// TOP takes a plain integer that fits a 32-bit signed value; anything else fails the walk.
int topNumber(const TToken& token)
{
    int value = 0;
    const std::string& t = token.Text;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (token.Kind != TokenKind::Integer || ec != std::errc() || end != t.data() + t.size())
        throw EParserError("TOP sin un número entero");
    return value;
}

} // namespace

void ShapeWalk::Run(std::size_t shapeIndex)
{
    pos_ = shapeIndex;
    Step step = Step::Shape;
    while (step != Step::Done) {
        switch (step) {
        case Step::Shape: step = Shape(); break;
        case Step::SelectList: step = SelectList(); break;
        case Step::SelectTail: step = SelectTail(); break;
        case Step::AfterSelect: step = AfterSelect(); break;
        case Step::Child: step = Child(); break;
        case Step::ChildCommand: step = ChildCommand(); break;
        case Step::ParentColumn: step = ParentColumn(); break;
        case Step::ChildColumn: step = ChildColumn(); break;
        case Step::AfterRelate: step = AfterRelate(); break;
        case Step::AfterCompute: step = AfterCompute(); break;
        case Step::Done: break;
        }
    }
}

// At SHAPE: a new level whose select must open with "{" and SELECT; otherwise there is nothing
// more to rewrite.
ShapeWalk::Step ShapeWalk::Shape()
{
    if (stack_.size() >= MaxNesting) throw EParserError("SHAPE anidado demasiado profundo");
    stack_.emplace_back();
    ++pos_;
    SkipWhitespace();
    if (!isSeparator(Cur(), '{')) return Step::Done;
    ++pos_;
    SkipWhitespace();
    if (!isKeyword(Cur(), "SELECT")) return Step::Done;
    ++pos_;
    return Step::SelectList;
}

// Up to FROM, noting a TOP n. A nested level's FROM also names the alias of the child it is.
ShapeWalk::Step ShapeWalk::SelectList()
{
    while (!isKeyword(Cur(), "FROM")) {
        if (isKeyword(Cur(), "TOP")) {
            ++pos_;
            SkipWhitespace();
            TopEntry().Top = topNumber(Cur());
        }
        ++pos_;
    }
    if (stack_.size() > 1) ReadAlias(LastTag(), pos_ + 1);
    TopEntry().Text = "FROM";
    depth_ = 0;
    ++pos_;
    return Step::SelectTail;
}

// The level's text from FROM on. A nested level ends at ORDER, GROUP or "}" at depth 0, where it
// gets the restriction to its parent's rows; its own text carries that restriction too, so the
// children below it repeat it.
ShapeWalk::Step ShapeWalk::SelectTail()
{
    for (;;) {
        const TToken& token = Cur();
        TrackDepth(token);
        if (stack_.size() >= 2 && depth_ == 0 && endsSelect(token)) {
            std::string sub = SubSelect(LastTag(), stack_[stack_.size() - 2]);
            Charge(sub.size() + 1);
            TItemPila& top = TopEntry();
            top.Text += ' ';
            top.Text += sub;
            AddInsert(pos_, std::move(sub));
            while (!isSeparator(Cur(), '}')) {
                AppendSqlText(top.Text, Cur());
                ++pos_;
            }
            return Step::AfterSelect;
        }
        if (isSeparator(token, '}')) return Step::AfterSelect;
        AppendSqlText(TopEntry().Text, token);
        if (isKeyword(token, "WHERE") && depth_ == 0 && stack_.size() >= 2) LastTag().NoWhere = false;
        ++pos_;
    }
}

ShapeWalk::Step ShapeWalk::AfterSelect()
{
    for (;; ++pos_) {
        if (isKeyword(Cur(), "APPEND")) {
            ++pos_;
            return Step::Child;
        }
        if (isKeyword(Cur(), "COMPUTE")) {
            ++pos_;
            return Step::AfterCompute;
        }
    }
}

// A child is either a select in braces or a nested SHAPE.
ShapeWalk::Step ShapeWalk::Child()
{
    for (;; ++pos_) {
        const bool shape = isKeyword(Cur(), "SHAPE");
        if (!shape && !isSeparator(Cur(), '{')) continue;
        TTagNumeroReemplazo tag;
        tag.Number = static_cast<int>(tags_.size());
        tags_.push_back(std::move(tag));
        if (shape) return Step::Shape;
        depth_ = 0;
        ++pos_;
        return Step::ChildCommand;
    }
}

ShapeWalk::Step ShapeWalk::ChildCommand()
{
    TTagNumeroReemplazo& tag = LastTag();
    for (;; ++pos_) {
        const TToken& token = Cur();
        TrackDepth(token);
        if (depth_ == 0 && isKeyword(token, "WHERE")) {
            tag.NoWhere = false;
        } else if (depth_ == 0 && isKeyword(token, "FROM")) {
            ReadAlias(tag, pos_ + 1);
        } else if (isSeparator(token, '}') || (depth_ == 0 && endsSelect(token))) {
            AddInsert(pos_, SubSelect(tag, TopEntry()));
            while (!isKeyword(Cur(), "RELATE")) ++pos_;
            ++pos_;
            return Step::ParentColumn;
        }
    }
}

// The parent column after RELATE (or after a ","): everything up to the next blank. A qualified
// reference keeps only its last part in the command and is used whole inside the restriction.
ShapeWalk::Step ShapeWalk::ParentColumn()
{
    SkipWhitespace();
    TTagNumeroReemplazo& tag = OpenTag();
    const std::size_t first = pos_;
    std::string full;
    while (!IsWhitespace(Cur())) {
        full += Cur().Text;
        ++pos_;
    }
    const std::size_t last = pos_ - 1;
    for (std::size_t i = first; i < last; ++i) AddDelete(i);
    const std::string& bare = tokens_[last].Text;
    Charge(2 * bare.size() + full.size() + 20);
    if (!tag.ChildColumns.empty()) tag.ChildColumns += ',';
    tag.ChildColumns += "TRICK." + bare;
    if (!tag.ParentColumns.empty()) tag.ParentColumns += ',';
    tag.ParentColumns += full;
    if (!tag.Condition.empty()) tag.Condition += " AND ";
    tag.Condition += "TRICK." + bare;
    return Step::ChildColumn;
}

// TO and the child column: a bare name is qualified with the child's alias; a qualified one is
// taken as written and cut to its last part in the command.
ShapeWalk::Step ShapeWalk::ChildColumn()
{
    SkipWhitespace();
    if (!isKeyword(Cur(), "TO")) return Step::Done;
    ++pos_;
    SkipWhitespace();
    TTagNumeroReemplazo& tag = OpenTag();
    if (!isSeparator(At(pos_ + 1), '.')) {
        Charge(tag.Alias.size() + Cur().Text.size() + 2);
        tag.Condition += "=" + tag.Alias + "." + Cur().Text;
        ++pos_;
    } else {
        tag.Condition += '=';
        const std::size_t first = pos_;
        while (!IsWhitespace(Cur()) && !isSeparator(Cur(), ')') && !isSeparator(Cur(), ',')) {
            Charge(Cur().Text.size());
            tag.Condition += Cur().Text;
            ++pos_;
        }
        for (std::size_t i = first; i + 1 < pos_; ++i) AddDelete(i);
    }
    SkipWhitespace();
    if (Cur().Kind == TokenKind::EndOfText) return Step::Done;
    if (isSeparator(Cur(), ',')) {
        ++pos_;
        return Step::ParentColumn;
    }
    tag.Closed = true;
    return Step::AfterRelate;
}

// After a RELATE: another RELATE closes the nested SHAPE around it, a "," starts the next child.
ShapeWalk::Step ShapeWalk::AfterRelate()
{
    for (;; ++pos_) {
        const TToken& token = Cur();
        if (token.Kind == TokenKind::EndOfText) return Step::Done;
        if (isKeyword(token, "RELATE")) {
            PopEntry();
            ++pos_;
            return Step::ParentColumn;
        }
        if (isSeparator(token, ',')) {
            ++pos_;
            return Step::Child;
        }
    }
}

ShapeWalk::Step ShapeWalk::AfterCompute()
{
    for (;; ++pos_) {
        if (Cur().Kind == TokenKind::EndOfText) return Step::Done;
        if (isKeyword(Cur(), "RELATE")) {
            PopEntry();
            ++pos_;
            return Step::ParentColumn;
        }
    }
}

// The alias of a child's table, read ahead without moving the walk: a plain table gives its own
// (first) name, a derived table in parentheses the name after AS.
void ShapeWalk::ReadAlias(TTagNumeroReemplazo& tag, std::size_t afterFrom) const
{
    std::size_t at = afterFrom;
    for (;;) {
        if (IsWhitespace(At(at))) {
            ++at;
        } else if (isSeparator(At(at), '(')) {
            int level = 0;
            do {
                if (isSeparator(At(at), '(')) ++level;
                if (isSeparator(At(at), ')')) --level;
                ++at;
            } while (level > 0);
        } else {
            break;
        }
    }
    if (At(at).Kind == TokenKind::Identifier) {
        tag.Alias = At(at).Text;
        ++at;
    }
    if (!isKeyword(At(at), "AS")) return;
    ++at;
    while (IsWhitespace(At(at))) ++at;
    if (At(at).Kind == TokenKind::Identifier) tag.Alias = At(at).Text;
}

// The restriction that keeps a child's rows to those related to the rows of `entry`'s select.
// The placeholders are filled once every RELATE has been read.
std::string ShapeWalk::SubSelect(const TTagNumeroReemplazo& tag, const TItemPila& entry)
{
    const std::string n = std::to_string(tag.Number);
    std::string text = tag.NoWhere ? "WHERE " : "AND ";
    text += "EXISTS (Select <<%" + n + "CP%>> FROM (SELECT ";
    text += entry.Top <= 0 ? std::string("TOP 100 PERCENT") : "TOP " + std::to_string(entry.Top);
    text += " <<%" + n + "P%>> ";
    text += entry.Text;
    text += ")TRICK ";
    text += "WHERE <<%" + n + "R%>>)";
    Charge(text.size());
    return text;
}

const TToken& ShapeWalk::At(std::size_t index) const
{
    if (index >= tokens_.size()) throw EParserError("El comando SHAPE termina antes de tiempo");
    return tokens_[index];
}

void ShapeWalk::SkipWhitespace()
{
    while (IsWhitespace(Cur())) ++pos_;
}

void ShapeWalk::TrackDepth(const TToken& token)
{
    if (isSeparator(token, '(')) ++depth_;
    if (isSeparator(token, ')')) --depth_;
}

void ShapeWalk::AddInsert(std::size_t index, std::string text)
{
    replacements_.push_back({index, std::move(text), true});
}

void ShapeWalk::AddDelete(std::size_t index)
{
    replacements_.push_back({index, {}, false});
}

// Each child repeats its parent's text, so a hostile nesting could grow the result with the
// square of the command; the walk gives up instead.
void ShapeWalk::Charge(std::size_t bytes)
{
    produced_ += bytes;
    if (produced_ > MaxProducedBytes) throw EParserError("El comando SHAPE reescrito es demasiado largo");
}

TItemPila& ShapeWalk::TopEntry()
{
    if (stack_.empty()) throw EParserError("RELATE sin SHAPE");
    return stack_.back();
}

void ShapeWalk::PopEntry()
{
    TopEntry();
    stack_.pop_back();
}

TTagNumeroReemplazo& ShapeWalk::LastTag()
{
    if (tags_.empty()) throw EParserError("SHAPE sin comando hijo");
    return tags_.back();
}

TTagNumeroReemplazo& ShapeWalk::OpenTag()
{
    for (auto it = tags_.rbegin(); it != tags_.rend(); ++it) {
        if (!it->Closed) return *it;
    }
    throw EParserError("RELATE sin comando hijo abierto");
}

} // namespace kv::sql
