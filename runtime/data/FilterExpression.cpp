/*
 * Parses a recordset Filter criteria string into a tree of Node objects and tests rows of variants
 * against it. Lexer splits the text into tokens. Parser builds OR over AND over parenthesised
 * terms, resolves each field name to its index in the FieldDef list, and binds each literal once
 * to that field's type. Node::eval then walks the tree for each row. Malformed criteria raise
 * through recordset_errors::invalidArgument. compareForSort supplies a case-insensitive ordering
 * that places Null and Empty first. The nodes hold field indexes, so the rows passed to matches
 * must be laid out like the field list given to parse.
 */
#include "runtime/data/FilterExpression.h"

#include "runtime/data/RecordsetErrors.h"
#include "runtime/text/Text.h"
#include "runtime/variant/VariantAccess.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace kv::data_detail {

namespace {

// Every lexing and parsing error goes through here, so malformed criteria always raise the same
// invalid-argument error.
[[noreturn]] void bad() { recordset_errors::invalidArgument(); }

// ---- Tokens ------------------------------------------------------------------------------------

enum class Tok { End, LParen, RParen, Op, Name, Text, Date, Number };

struct Token {
    // The default kind End is what next returns once the input is used up, and it is what parseAll
    // checks for.
    Tok kind = Tok::End;
    std::string text;        // operator, name, literal text
    bool bracketed = false;  // a [name]: never a keyword
};

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    Token next()
    {
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') ++pos_;
        if (pos_ >= s_.size()) return {};
        const char c = s_[pos_];
        if (c == '(') { ++pos_; return {Tok::LParen, "("}; }
        if (c == ')') { ++pos_; return {Tok::RParen, ")"}; }
        if (c == '<' || c == '>' || c == '=') return op();
        if (c == '\'') return quoted();
        if (c == '#') return date();
        if (c == '[') return bracketed();
        // A token starting with a digit, '.', a sign or '$' is lexed as a number. A name can begin
        // with one of these characters only when it is bracketed.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == '$')
            return number();
        return word();
    }

private:
    Token op()
    {
        const char c = s_[pos_++];
        if (pos_ < s_.size()) {
            const char d = s_[pos_];
            if ((c == '<' && (d == '=' || d == '>')) || (c == '>' && d == '=')) {
                ++pos_;
                return {Tok::Op, std::string{c, d}};
            }
        }
        return {Tok::Op, std::string(1, c)};
    }

    Token quoted()
    {
        std::string out;
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size()) bad();   // unterminated
            const char c = s_[pos_++];
            if (c == '\'') {
                // A doubled quote inside a quoted literal stands for one quote, so 'O''Brien'
                // gives O'Brien.
                if (pos_ < s_.size() && s_[pos_] == '\'') { out += '\''; ++pos_; continue; }
                return {Tok::Text, std::move(out)};
            }
            out += c;
        }
    }

    Token date()
    {
        // The raw text between the two '#' marks is kept as it is, and parseDate interprets it
        // later.
        const auto end = s_.find('#', pos_ + 1);
        if (end == std::string_view::npos) bad();
        Token t{Tok::Date, std::string(s_.substr(pos_ + 1, end - pos_ - 1))};
        pos_ = end + 1;
        return t;
    }

    Token bracketed()
    {
        const auto end = s_.find(']', pos_ + 1);
        // An empty name "[]" is rejected. A bracketed name cannot contain ']'.
        if (end == std::string_view::npos || end == pos_ + 1) bad();
        Token t{Tok::Name, std::string(s_.substr(pos_ + 1, end - pos_ - 1)), true};
        pos_ = end + 1;
        return t;
    }

    Token number()
    {
        const auto start = pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            // A sign is part of a number only at its start or right after an exponent 'e'. So
            // "1.5e-3" is one token, while "5-3" stops at the '-'. Letters are consumed too, and
            // parseNumber later rejects text such as "12abc".
            const bool exponentSign = (c == '-' || c == '+') && pos_ > start &&
                                      (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E');
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '$' || exponentSign ||
                ((c == '-' || c == '+') && pos_ == start))
                ++pos_;
            else
                break;
        }
        return {Tok::Number, std::string(s_.substr(start, pos_ - start))};
    }

    Token word()
    {
        const auto start = pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (static_cast<unsigned char>(c) <= ' ' || c == '(' || c == ')' || c == '<' || c == '>' ||
                c == '=' || c == '\'' || c == '#' || c == '[' || c == ']')
                break;
            ++pos_;
        }
        // An empty word can only come from a ']' outside brackets, because every other stopping
        // character is handled by next.
        if (pos_ == start) bad();   // a stray ']'
        return {Tok::Name, std::string(s_.substr(start, pos_ - start))};
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

bool isKeyword(const Token& t, std::string_view word)
{
    // A bracketed name is never a keyword, so a field called [And] can still be filtered on.
    return t.kind == Tok::Name && !t.bracketed && text::asciiEqualsIgnoreCase(t.text, word);
}

// ---- Literals ----------------------------------------------------------------------------------

Variant parseNumber(std::string text)
{
    // A '$' is dropped at the start or right after a sign, so "$12" becomes "12" and "-$3" becomes
    // "-3". Decimal is tried first. The double fallback must consume the whole text and be finite.
    // The '+' is skipped because from_chars does not accept it.
    if (!text.empty() && text[0] == '$') text.erase(0, 1);
    else if (text.size() > 1 && (text[0] == '-' || text[0] == '+') && text[1] == '$') text.erase(1, 1);
    if (auto d = Decimal::tryParse(text)) return Variant(*d);
    double value = 0;
    const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) bad();
    return Variant(value);
}

// ISO "yyyy-mm-dd[ hh:nn[:ss]]" or US "m/d/yyyy [hh:nn[:ss]] [AM|PM]", as date literals are written.
Variant parseDate(const std::string& raw)
{
    const std::string s = text::trim(raw);
    int parts[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    std::size_t i = 0;
    char dateSep = 0;
    while (i < s.size() && count < 6) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) break;
        int v = 0;
        std::size_t digits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 5) v = v * 10 + (s[i++] - '0'), ++digits;
        parts[count++] = v;
        if (i >= s.size()) break;
        const char sep = s[i];
        // The first two separators must be the same character, either '-' or '/'. The third part
        // is followed by blanks, and the fourth and fifth parts by colons.
        if (count < 3 && (sep == '-' || sep == '/')) {
            if (dateSep && sep != dateSep) bad();
            dateSep = sep;
            ++i;
        } else if (count == 3 && sep == ' ') {
            while (i < s.size() && s[i] == ' ') ++i;
        } else if (count >= 4 && count < 6 && sep == ':') {
            ++i;
        } else {
            break;
        }
    }
    std::string rest = text::trim(s.substr(i));
    // A date needs three parts, and a time needs at least an hour and a minute: four parts means
    // an hour without minutes.
    if (count < 3 || count == 4) bad();
    int year, month, day;
    // The order is year-month-day when the separator is '-' or the first part exceeds 31;
    // otherwise it is month/day/year.
    if (dateSep == '-' || parts[0] > 31) { year = parts[0]; month = parts[1]; day = parts[2]; }
    else { month = parts[0]; day = parts[1]; year = parts[2]; }
    // A two-digit year below 30 gets 2000 added, and a year from 30 to 99 gets 1900 added.
    if (year < 100) year += year < 30 ? 2000 : 1900;
    int hour = parts[3];
    if (!rest.empty()) {
        const std::string marker = text::asciiUpper(rest);
        // Trailing text must be AM or PM after at least hours and minutes, with an hour from 1 to
        // 12. So 12 AM becomes hour 0, 12 PM stays 12, and 1 PM becomes 13.
        if (count < 5 || (marker != "AM" && marker != "PM") || hour < 1 || hour > 12) bad();
        hour = hour % 12 + (marker == "PM" ? 12 : 0);
    }
    try {
        // An out-of-range date or time part makes EncodeDate or EncodeTime throw, and that
        // surfaces as the invalid-argument error.
        return Variant::fromDate(ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, parts[4], parts[5], 0)));
    } catch (const EConvertError&) {
        bad();
    }
}

// ---- Nodes -------------------------------------------------------------------------------------

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, NotNull };
enum class LikeMode { Exact, Prefix, Contains };

} // namespace

struct FilterExpression::Node {
    // And and Or nodes use only left and right. Compare nodes use field, op, and either the bound
    // literal or the folded LIKE pattern.
    enum class Kind { And, Or, Compare } kind = Kind::Compare;
    std::unique_ptr<Node> left, right;
    int field = 0;
    Op op = Op::Eq;
    Variant literal;
    // This is set when the bound literal is text, so that text rows compare with it ignoring case.
    bool literalIsText = false;
    std::string pattern;   // folded LIKE text
    LikeMode like = LikeMode::Exact;

    bool eval(const Variant* row) const;
};

namespace {

bool compareResult(Op op, int c)
{
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    case Op::Ge: return c >= 0;
    default: return false;
    }
}

int compareValues(const Variant& value, const FilterExpression::Node& n)
{
    // Text against a text literal is compared ignoring case. Everything else goes through
    // VarCompareValue. A NotEqual result or a failed comparison gives 2.
    if (value.type() == VT_BSTR && n.literalIsText) return text::compareIgnoreCase(textView(value), textView(n.literal));
    try {
        switch (VarCompareValue(value, n.literal)) {
        case VariantRelationship::Equal: return 0;
        case VariantRelationship::LessThan: return -1;
        case VariantRelationship::GreaterThan: return 1;
        case VariantRelationship::NotEqual: return 2;
        }
    } catch (const Exception&) {
    }
    return 2;   // not comparable: only <> holds
}

bool likeMatches(const Variant& value, const FilterExpression::Node& n)
{
    std::string folded;
    try {
        // The row value is converted to a string and folded like the pattern. A value that cannot
        // be converted matches no pattern.
        folded = text::fold(VarToStr(value));
    } catch (const Exception&) {
        return false;
    }
    switch (n.like) {
    case LikeMode::Exact: return folded == n.pattern;
    case LikeMode::Prefix: return folded.starts_with(n.pattern);
    case LikeMode::Contains: return folded.find(n.pattern) != std::string::npos;
    }
    return false;
}

} // namespace

bool FilterExpression::Node::eval(const Variant* row) const
{
    switch (kind) {
    case Kind::And: return left->eval(row) && right->eval(row);
    case Kind::Or: return left->eval(row) || right->eval(row);
    case Kind::Compare: break;
    }
    const Variant& value = row[field].deref();
    if (op == Op::IsNull) return value.isNull();
    if (op == Op::NotNull) return !value.isNull();
    // A Null row value satisfies only the IS NULL and NOT NULL tests. It fails every other
    // comparison, including <>.
    if (value.isNull()) return false;
    if (op == Op::Like) return likeMatches(value, *this);
    const int c = compareValues(value, *this);
    return c == 2 ? op == Op::Ne : compareResult(op, c);
}

namespace {

// ---- Parser ------------------------------------------------------------------------------------

class Parser {
public:
    Parser(std::string_view s, const std::vector<FieldDef>& fields) : lexer_(s), fields_(fields) { advance(); }

    // The whole input must form one expression. A leftover token, such as an unmatched ')', is an
    // error.
    std::unique_ptr<FilterExpression::Node> parseAll()
    {
        auto node = orExpr(0);
        if (tok_.kind != Tok::End) bad();
        return node;
    }

private:
    using NodePtr = std::unique_ptr<FilterExpression::Node>;
    // This caps how deeply parentheses can nest, so recursion stays bounded. Each '(' adds one
    // level, so 200 nested levels parse and 201 are rejected.
    static constexpr int kMaxDepth = 200;

    void advance() { tok_ = lexer_.next(); }

    NodePtr join(FilterExpression::Node::Kind kind, NodePtr l, NodePtr r)
    {
        auto n = std::make_unique<FilterExpression::Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    NodePtr orExpr(int depth)
    {
        // AND is parsed beneath OR, so it binds tighter. "a OR b AND c" is read as "a OR (b AND
        // c)", and both operators group from the left.
        auto node = andExpr(depth);
        while (isKeyword(tok_, "OR")) {
            advance();
            node = join(FilterExpression::Node::Kind::Or, std::move(node), andExpr(depth));
        }
        return node;
    }

    NodePtr andExpr(int depth)
    {
        auto node = term(depth);
        while (isKeyword(tok_, "AND")) {
            advance();
            node = join(FilterExpression::Node::Kind::And, std::move(node), term(depth));
        }
        return node;
    }

    NodePtr term(int depth)
    {
        if (depth > kMaxDepth) bad();
        if (tok_.kind == Tok::LParen) {
            advance();
            auto node = orExpr(depth + 1);
            if (tok_.kind != Tok::RParen) bad();
            advance();
            return node;
        }
        return comparison();
    }

    int fieldIndex(const Token& t)
    {
        if (t.kind != Tok::Name) bad();
        // An unbracketed keyword cannot be used as a field name.
        if (!t.bracketed && (isKeyword(t, "AND") || isKeyword(t, "OR") || isKeyword(t, "LIKE") || isKeyword(t, "NULL")))
            bad();
        // Names are matched ignoring case, and the first match wins, so a duplicate name resolves
        // to the earlier field.
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (text::equalsIgnoreCase(fields_[i].name, t.text)) return static_cast<int>(i);
        bad();
    }

    static Op opOf(const std::string& s)
    {
        if (s == "=") return Op::Eq;
        if (s == "<>") return Op::Ne;
        if (s == "<") return Op::Lt;
        if (s == ">") return Op::Gt;
        if (s == "<=") return Op::Le;
        // The lexer yields only =, <, >, <=, <> and >=, so the one remaining case is >=.
        return Op::Ge;
    }

    NodePtr comparison()
    {
        auto n = std::make_unique<FilterExpression::Node>();
        n->field = fieldIndex(tok_);
        advance();
        if (isKeyword(tok_, "LIKE")) n->op = Op::Like;
        else if (tok_.kind == Tok::Op) n->op = opOf(tok_.text);
        else bad();
        advance();
        const Token value = tok_;
        advance();
        if (n->op == Op::Like) {
            // LIKE takes only a quoted text literal.
            if (value.kind != Tok::Text) bad();
            likePattern(*n, value.text);
            return n;
        }
        if (isKeyword(value, "NULL")) {
            // NULL is allowed only with = or <>, which become IsNull and NotNull. The literal is
            // then left unused.
            if (n->op != Op::Eq && n->op != Op::Ne) bad();
            n->op = n->op == Op::Eq ? Op::IsNull : Op::NotNull;
            return n;
        }
        n->literal = bindLiteral(fields_[static_cast<std::size_t>(n->field)], value);
        n->literalIsText = n->literal.type() == VT_BSTR;
        return n;
    }

    static void likePattern(FilterExpression::Node& n, const std::string& raw)
    {
        auto wild = [](char c) { return c == '*' || c == '%'; };
        std::string_view p = raw;
        const bool lead = !p.empty() && wild(p.front());
        if (lead) p.remove_prefix(1);
        const bool trail = !p.empty() && wild(p.back());
        if (trail) p.remove_suffix(1);
        // '*' and '%' are both wildcards, allowed at the ends only. 'ab*' gives Prefix "ab".
        // '*ab*' gives Contains "ab". '*ab' is rejected. A lone '*' gives Exact "", which matches
        // only empty text, while '**' gives Contains "", which matches every value.
        if (lead && !trail && !p.empty()) bad();   // a wildcard only at the start
        for (char c : p)
            if (wild(c)) bad();                     // wildcards only at the ends
        n.pattern = text::fold(p);
        n.like = lead ? LikeMode::Contains : trail ? LikeMode::Prefix : LikeMode::Exact;
    }

    // The literal converted once to what the field holds, so rows compare without conversions.
    static Variant bindLiteral(const FieldDef& def, const Token& t)
    {
        Variant literal;
        switch (t.kind) {
        case Tok::Text: literal = Variant(t.text); break;
        case Tok::Date: literal = parseDate(t.text); break;
        case Tok::Number: literal = parseNumber(t.text); break;
        case Tok::Name:
            if (isKeyword(t, "TRUE")) { literal = Variant(true); break; }
            if (isKeyword(t, "FALSE")) { literal = Variant(false); break; }
            bad();
        default: bad();
        }
        const DataTypeInfo* info = dataTypeInfo(def.type);
        // Variant, binary and unknown field types keep the literal exactly as it was parsed.
        if (!info || info->varType == VT_EMPTY || info->isBinary) return literal;
        try {
            // For text and GUID fields, every literal becomes text, so 12 is compared as "12"
            // ignoring case. For other fields, a quoted literal such as '12' is converted to the
            // field's type, and a failed conversion makes the criteria invalid.
            if (info->isText || def.type == adGUID) return literal.changeType(VT_BSTR);
            // Numbers stay numbers (Id = 12.5 must not round to 12); text becomes the field's type.
            if (t.kind == Tok::Text) return literal.changeType(info->varType);
        } catch (const Exception&) {
            bad();
        }
        return literal;
    }

    Lexer lexer_;
    const std::vector<FieldDef>& fields_;
    Token tok_;
};

} // namespace

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;

std::shared_ptr<const FilterExpression> FilterExpression::parse(std::string_view criteria,
                                                                const std::vector<FieldDef>& fields)
{
    auto expr = std::make_shared<FilterExpression>();
    // The returned expression is shared and const, so one parsed filter can be read by several
    // users. It holds no reference to the field list after parsing.
    expr->root_ = Parser(criteria, fields).parseAll();
    return expr;
}

// row must point to a value for every field index that the criteria name.
bool FilterExpression::matches(const Variant* row) const { return root_->eval(row); }

int compareForSort(const Variant& a0, const Variant& b0)
{
    const Variant& a = a0.deref();
    const Variant& b = b0.deref();
    const bool aNone = a.isNull() || a.isEmpty();
    const bool bNone = b.isNull() || b.isEmpty();
    // Null and Empty are equal to each other and sort before every other value.
    if (aNone || bNone) return aNone == bNone ? 0 : (aNone ? -1 : 1);
    if (a.type() == VT_BSTR && b.type() == VT_BSTR) return text::compareIgnoreCase(textView(a), textView(b));
    try {
        switch (VarCompareValue(a, b)) {
        case VariantRelationship::LessThan: return -1;
        case VariantRelationship::GreaterThan: return 1;
        default: return 0;
        }
    } catch (const Exception&) {
        // Values that cannot be compared count as equal, so the sort still sees a consistent
        // answer.
        return 0;
    }
}

} // namespace kv::data_detail
