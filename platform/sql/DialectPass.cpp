/*
 * Rewrites one SQL Server statement for PostgreSQL or SQLite at the token level. The constructor
 * scans the text and records each token's bracket depth and the index of its matching bracket. The
 * adaptation steps never change the token list. Each marks its changes in three parallel vectors:
 * a replacement text, text inserted before and text inserted after. Run applies the steps in a
 * fixed order, each seeing the marks of the earlier ones, then joins every token's source or
 * replacement with its insertions. A recognised session setting bypasses all of this, and
 * constructs with no counterpart throw ESqlDialectError.
 */
#include "platform/sql/DialectPass.h"

#include "platform/sql/DialectWords.h"
#include "runtime/text/Text.h"

namespace kv::sql {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A name PostgreSQL takes bare: ASCII letters, digits and "_", not starting with a digit.
bool isPlainName(std::string_view name)
{
    // An empty name or one starting with a digit is never plain, so [1st] ends up quoted.
    if (name.empty() || isAsciiDigit(name[0])) return false;
    for (char c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') return false;
    return true;
}

// Doubles every double quote inside, so a"b becomes "a""b".
std::string quoted(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

// tokens_ is bound before Scan runs and read only after it; count_ and every per-token vector are
// sized from the scanned list.
DialectPass::DialectPass(std::string_view sql, SqlDialect dialect)
    : scanner_(std::string(sql)), tokens_(scanner_.Tokens()), dialect_(dialect)
{
    scanner_.Scan();
    count_ = static_cast<int>(tokens_.size());
    depth_.assign(tokens_.size(), 0);
    match_.assign(tokens_.size(), -1);
    replace_.resize(tokens_.size());
    before_.resize(tokens_.size());
    after_.resize(tokens_.size());
    std::vector<int> open;
    // Brackets are matched with a stack, "(" and "{" interchangeably; a closer with nothing open,
    // or an opener never closed, keeps -1. The depth is stored after popping a closer and before
    // pushing an opener, so a bracket pair sits at the depth around it and the tokens between are
    // one deeper: in "f(a)", f, "(" and ")" are at 0, a at 1.
    for (int i = 0; i < count_; ++i) {
        const bool opening = IsSeparator(i, '(') || IsSeparator(i, '{');
        const bool closing = IsSeparator(i, ')') || IsSeparator(i, '}');
        if (closing && !open.empty()) {
            match_[static_cast<std::size_t>(i)] = open.back();
            match_[static_cast<std::size_t>(open.back())] = i;
            open.pop_back();
        }
        depth_[static_cast<std::size_t>(i)] = static_cast<int>(open.size());
        if (opening) open.push_back(i);
    }
}

std::string DialectPass::Run()
{
    // A recognised SET statement is the whole output; none of the other steps run on it.
    if (auto setting = SessionSetting()) return *setting;
    RefuseOldOuterJoins();
    if (dialect_ == SqlDialect::PostgreSql) OrderByNullsFirst();   // before TOP: NULLS goes before LIMIT
    TopClauses();
    FunctionNames();
    OptionClauses();
    UnicodeLiterals();
    Concatenations();
    Placeholders();
    if (dialect_ == SqlDialect::PostgreSql) {
        BracketedNames();
        ReservedNames();
    } else {
        UnionOperands();
    }
    // Each token contributes its before-text, then its replacement or, without one, its source
    // text, then its after-text; an empty replacement drops the token.
    std::string out;
    out.reserve(scanner_.Source().size() + 32);
    for (int i = 0; i < count_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        out += before_[k];
        if (replace_[k])
            out += *replace_[k];
        else
            out += scanner_.SourceText(tokens_[k]);
        out += after_[k];
    }
    return out;
}

// ---- Positions -----------------------------------------------------------------------------------

int DialectPass::Next(int i) const
{
    // Skips whitespace but never passes the last token, so Next of the last token is that token,
    // and Next(-1) is the first non-blank one.
    int j = i + 1;
    while (j < count_ - 1 && IsWhitespace(At(j))) ++j;
    return std::min(j, count_ - 1);
}

int DialectPass::Prev(int i) const
{
    // Returns -1 when only whitespace lies before i.
    int j = i - 1;
    while (j >= 0 && IsWhitespace(At(j))) --j;
    return j;
}

bool DialectPass::IsKeyword(int i, std::string_view upper) const
{
    // Keyword text is compared as it stands, while IsWord upper-cases identifier text first.
    return i >= 0 && i < count_ && At(i).Kind == TokenKind::Keyword && At(i).Text == upper;
}

bool DialectPass::IsWord(int i, std::string_view upper) const
{
    return i >= 0 && i < count_ && At(i).Kind == TokenKind::Identifier && kv::text::asciiUpper(At(i).Text) == upper;
}

bool DialectPass::IsSeparator(int i, char c) const
{
    return i >= 0 && i < count_ && At(i).Kind == TokenKind::Separator && At(i).Text.size() == 1 && At(i).Text[0] == c;
}

bool DialectPass::IsCompoundKeyword(int i) const
{
    return IsKeyword(i, "UNION") || IsKeyword(i, "EXCEPT") || IsKeyword(i, "INTERSECT");
}

int DialectPass::SelectEnd(int i, int* stop) const
{
    // Walks from the SELECT at i to the first token that ends its statement. That is a closing
    // bracket below its depth, a ";", UNION/EXCEPT/INTERSECT or OPTION at its depth, or the last
    // token. stop receives that token; the result is the last non-blank token before it, where a
    // LIMIT can go. In "(SELECT TOP 1 a FROM t)", the ")" has depth 0 against the SELECT's 1, so
    // stop is ")" and the result is t.
    const int depth = depth_[static_cast<std::size_t>(i)];
    int j = i + 1;
    for (; j < count_ - 1; ++j) {
        const int d = depth_[static_cast<std::size_t>(j)];
        if ((IsSeparator(j, ')') || IsSeparator(j, '}')) && d < depth) break;
        if (d == depth && (IsSeparator(j, ';') || IsCompoundKeyword(j) || IsKeyword(j, "OPTION"))) break;
    }
    if (stop) *stop = j;
    return Prev(j);
}

void DialectPass::Delete(int from, int to)
{
    // Deleting only marks an empty replacement; the tokens stay in the list, and later steps still
    // see them.
    for (int i = from; i <= to; ++i) replace_[static_cast<std::size_t>(i)] = std::string();
}

void DialectPass::DeleteWithBlanksAfter(int from, int to)
{
    Delete(from, to);
    // Also blanks the whitespace that follows, so "SELECT TOP 5 a" becomes "SELECT a" without a
    // doubled blank.
    for (int i = to + 1; i < count_ && IsWhitespace(At(i)); ++i) replace_[static_cast<std::size_t>(i)] = std::string();
}

// ---- The adaptations -----------------------------------------------------------------------------

// "Set DateFormat x" and "Set LOCK_TIMEOUT n": the session settings every server connection makes.
std::optional<std::string> DialectPass::SessionSetting() const
{
    const int set = Next(-1);
    if (!IsKeyword(set, "SET")) return std::nullopt;
    const int name = Next(set);
    int value = Next(name);
    // True when nothing but an optional ";" lies between last and the end of text.
    const auto endsAfter = [&](int last) {
        int e = Next(last);
        if (IsSeparator(e, ';')) e = Next(e);
        return At(e).Kind == TokenKind::EndOfText;
    };
    if (IsWord(name, "DATEFORMAT")) {
        const std::string order = kv::text::asciiUpper(At(value).Text);
        if (At(value).Kind != TokenKind::Identifier || !endsAfter(value) ||
            (order != "DMY" && order != "MDY" && order != "YMD"))
            throw ESqlDialectError("Set DateFormat: only dmy, mdy and ymd have a counterpart on this database");
        // SQLite gets an empty statement in place of DateFormat.
        if (dialect_ == SqlDialect::Sqlite) return std::string();   // SQLite reads no dates from text
        return "SET DateStyle = 'ISO, " + order + "'";
    }
    if (IsWord(name, "LOCK_TIMEOUT")) {
        const bool negative = IsSeparator(value, '-');
        if (negative) value = Next(value);
        if (At(value).Kind != TokenKind::Integer || !endsAfter(value))
            throw ESqlDialectError("Set LOCK_TIMEOUT must be followed by a number of milliseconds");
        const std::string& ms = At(value).Text;
        if (dialect_ == SqlDialect::PostgreSql) return "SET lock_timeout = " + (negative ? std::string("0") : ms);
        return "PRAGMA busy_timeout = " + (negative ? std::string("2147483647") : ms);
    }
    return std::nullopt;
}

void DialectPass::RefuseOldOuterJoins() const
{
    // Checks every pair of neighbouring tokens for "*" then "=" or "=" then "*".
    for (int i = 0; i + 1 < count_; ++i) {
        if ((IsSeparator(i, '*') && IsSeparator(i + 1, '=')) || (IsSeparator(i, '=') && IsSeparator(i + 1, '*')))
            throw ESqlDialectError("The statement joins with \"*=\" or \"=*\", which only SQL Server reads, and no "
                                   "alternative text is registered for it");
    }
}

// SQL Server puts nulls first in ascending order and last in descending order; PostgreSQL does the
// opposite unless told.
void DialectPass::OrderByNullsFirst()
{
    // Each ORDER BY is split into items at commas of its own depth. The list ends at the end of
    // text, a closing bracket below its depth, ";", a compound keyword, OPTION or OFFSET. An item
    // with no NULLS of its own gets NULLS LAST after a trailing DESC, else NULLS FIRST, appended
    // to its last non-blank token: "ORDER BY a DESC, b" becomes "ORDER BY a DESC NULLS LAST, b
    // NULLS FIRST".
    for (int i = 0; i < count_; ++i) {
        if (!IsKeyword(i, "ORDER") || !IsKeyword(Next(i), "BY")) continue;
        const int depth = depth_[static_cast<std::size_t>(i)];
        bool itemHasNulls = false;
        for (int j = Next(Next(i)); j < count_; ++j) {
            const int d = depth_[static_cast<std::size_t>(j)];
            const bool end = j == count_ - 1 || ((IsSeparator(j, ')') || IsSeparator(j, '}')) && d < depth) ||
                             (d == depth && (IsSeparator(j, ';') || IsCompoundKeyword(j) || IsKeyword(j, "OPTION") ||
                                             IsWord(j, "OFFSET")));
            if (IsWord(j, "NULLS")) itemHasNulls = true;
            if (!end && !(d == depth && IsSeparator(j, ','))) continue;
            const int last = Prev(j);
            if (!itemHasNulls) after_[static_cast<std::size_t>(last)] += IsWord(last, "DESC") ? " NULLS LAST" : " NULLS FIRST";
            itemHasNulls = false;
            if (end) break;
        }
    }
}

// "SELECT [DISTINCT|ALL] TOP n" becomes "SELECT ... LIMIT n"; "TOP 100 PERCENT" goes.
void DialectPass::TopClauses()
{
    for (int i = 0; i < count_; ++i) {
        if (!IsKeyword(i, "TOP")) continue;
        // Walks back over DISTINCT or ALL; a TOP not right after SELECT is left alone.
        int select = Prev(i);
        if (IsWord(select, "DISTINCT") || IsKeyword(select, "ALL")) select = Prev(select);
        if (!IsKeyword(select, "SELECT")) continue;
        int number = Next(i);
        int last = number;
        // Also accepts "TOP (n)", last then being the ")"; anything but a lone integer inside sets
        // number to -1 and the statement is refused.
        if (IsSeparator(number, '(')) {
            number = Next(number);
            last = Next(number);
            if (!IsSeparator(last, ')')) number = -1;
        }
        if (number < 0 || At(number).Kind != TokenKind::Integer)
            throw ESqlDialectError("TOP must be followed by a whole number");
        const std::string& n = At(number).Text;
        const int after = Next(last);
        // Only 100 PERCENT, with any leading zeros, is accepted, and the clause is simply removed:
        // "TOP 0100 PERCENT" passes, while "TOP 50 PERCENT" or "TOP 0 PERCENT" throws.
        if (IsWord(after, "PERCENT")) {
            if (n.find_first_not_of('0') == std::string::npos || n.substr(n.find_first_not_of('0')) != "100")
                throw ESqlDialectError("TOP " + n + " PERCENT has no counterpart on this database");
            DeleteWithBlanksAfter(i, after);
            continue;
        }
        if (IsKeyword(after, "WITH")) throw ESqlDialectError("TOP ... WITH TIES has no counterpart on this database");
        // LIMIT goes after the last token of the SELECT's own statement. It is refused when that
        // select is a bare operand of a compound, that is, followed by UNION/EXCEPT/INTERSECT or
        // preceded by one, with or without ALL. There a trailing LIMIT could not stay with that
        // one operand.
        int stop = 0;
        const int end = SelectEnd(select, &stop);
        const int before = Prev(select);
        if (IsCompoundKeyword(stop) || IsCompoundKeyword(before) ||
            (IsKeyword(before, "ALL") && IsCompoundKeyword(Prev(before))))
            throw ESqlDialectError("TOP in an operand of UNION needs the operand in parentheses");
        DeleteWithBlanksAfter(i, last);
        after_[static_cast<std::size_t>(end)] += " LIMIT " + n;
    }
}

void DialectPass::FunctionNames()
{
    for (int i = 0; i < count_; ++i) {
        // Only a name directly followed by "(" counts as a call. ISNULL becomes COALESCE with its
        // arguments unchanged. GETDATE is renamed only with empty parentheses, which are then
        // deleted up to the ")".
        const int open = Next(i);
        if (!IsSeparator(open, '(')) continue;
        if (IsWord(i, "ISNULL")) {
            replace_[static_cast<std::size_t>(i)] = "COALESCE";
        } else if (IsWord(i, "GETDATE") && IsSeparator(Next(open), ')')) {
            replace_[static_cast<std::size_t>(i)] =
                dialect_ == SqlDialect::PostgreSql ? "LOCALTIMESTAMP" : "datetime('now', 'localtime')";
            Delete(i + 1, Next(open));
        }
    }
}

// Query hints such as Option(Force ORDER) exist only on SQL Server.
void DialectPass::OptionClauses()
{
    for (int i = 0; i < count_; ++i) {
        const int open = Next(i);
        // Removes OPTION through the ")" matching its "("; an unmatched bracket leaves the whole
        // clause in place.
        if (IsKeyword(i, "OPTION") && IsSeparator(open, '(') && match_[static_cast<std::size_t>(open)] >= 0)
            Delete(i, match_[static_cast<std::size_t>(open)]);
    }
}

void DialectPass::UnicodeLiterals()
{
    for (int i = 0; i + 1 < count_; ++i) {
        const TToken& n = At(i);
        const TToken& literal = At(i + 1);
        // The N prefix goes only when it touches the quote, its column one less than the
        // literal's, so a name N followed by a separate text stays.
        if (n.Kind == TokenKind::Identifier && (n.Text == "N" || n.Text == "n") && literal.Kind == TokenKind::String &&
            literal.Quote == '\'' && literal.Column == n.Column + 1)
            replace_[static_cast<std::size_t>(i)] = std::string();
    }
}

// SQLite reads "?Order" as one (bad) parameter name; SQL Server reads a marker and a word.
void DialectPass::Placeholders()
{
    for (int i = 0; i + 1 < count_; ++i) {
        const TokenKind next = At(i + 1).Kind;
        // The scanner gives a bare "?" as an error token; a blank is added only when a name or
        // keyword follows with nothing between, e.g. "?Order" becomes "? Order".
        if (At(i).Kind == TokenKind::Error && At(i).Text == "?" &&
            (next == TokenKind::Identifier || next == TokenKind::Keyword))
            after_[static_cast<std::size_t>(i)] += " ";
    }
}

// "+" joins texts on SQL Server; elsewhere "||" does. A "+" is taken as joining texts when a text
// literal stands beside it, or when it continues a chain of "+" that does ("a + '\' + b + c").
void DialectPass::Concatenations()
{
    const auto isText = [&](int i) { return i >= 0 && At(i).Kind == TokenKind::String && At(i).Quote == '\''; };
    // The first token of the simple operand ending at `p` (name, qualified name, literal, call or
    // parenthesised group), or -1.
    const auto operandStart = [&](int p) {
        if (p < 0) return -1;
        if (IsSeparator(p, ')')) {
            const int open = match_[static_cast<std::size_t>(p)];
            if (open < 0) return -1;
            const int name = Prev(open);
            return name >= 0 && At(name).Kind == TokenKind::Identifier ? name : open;
        }
        const TokenKind k = At(p).Kind;
        if (k != TokenKind::Identifier && k != TokenKind::String && k != TokenKind::Integer &&
            k != TokenKind::DecimalNumber)
            return -1;
        int s = p;
        // A qualified name walks back over each "." and name before it, so t.col starts at t.
        while (IsSeparator(Prev(s), '.') && Prev(Prev(s)) >= 0 && At(Prev(Prev(s))).Kind == TokenKind::Identifier)
            s = Prev(Prev(s));
        return s;
    };
    // The mirror of operandStart for an operand beginning at n. A bracket group ends at its match
    // and a literal at itself. A name ends after any ".name" parts, or at the call's ")" when a
    // "(" follows. The result is -1 when n is the last token or starts no operand.
    const auto operandEnd = [&](int n) {
        if (n < 0 || n >= count_ - 1) return -1;
        if (IsSeparator(n, '(')) return match_[static_cast<std::size_t>(n)];
        const TokenKind k = At(n).Kind;
        if (k == TokenKind::String || k == TokenKind::Integer || k == TokenKind::DecimalNumber) return n;
        if (k != TokenKind::Identifier) return -1;
        int e = n;
        while (IsSeparator(Next(e), '.') && At(Next(Next(e))).Kind == TokenKind::Identifier) e = Next(Next(e));
        if (IsSeparator(Next(e), '(')) return match_[static_cast<std::size_t>(Next(e))];
        return e;
    };
    std::vector<int> plus;
    std::vector<bool> joins(tokens_.size(), false);
    // The first sweep marks a "+" with a text literal right beside it. Left to right, a "+" whose
    // left operand is preceded by a marked "+" is marked too; right to left, one whose right
    // operand is followed by one. In a + '\' + b + c, the two plus signs around '\' come from the
    // first sweep and the last from the second, so all three become "||". In a + b, none is
    // marked.
    for (int i = 0; i < count_; ++i) {
        if (!IsSeparator(i, '+')) continue;
        plus.push_back(i);
        joins[static_cast<std::size_t>(i)] = isText(Prev(i)) || isText(Next(i));
    }
    for (int i : plus) {
        const int s = operandStart(Prev(i));
        if (s >= 0 && IsSeparator(Prev(s), '+') && joins[static_cast<std::size_t>(Prev(s))]) joins[static_cast<std::size_t>(i)] = true;
    }
    for (auto it = plus.rbegin(); it != plus.rend(); ++it) {
        const int e = operandEnd(Next(*it));
        if (e >= 0 && IsSeparator(Next(e), '+') && joins[static_cast<std::size_t>(Next(e))]) joins[static_cast<std::size_t>(*it)] = true;
    }
    for (int i : plus)
        if (joins[static_cast<std::size_t>(i)]) replace_[static_cast<std::size_t>(i)] = "||";
}

// PostgreSQL: [Name] becomes Name (so it folds to lower case like every other name of the
// statement), quoted only when it is reserved or is no plain name.
void DialectPass::BracketedNames()
{
    for (int i = 0; i < count_; ++i) {
        if (!IsSeparator(i, '[')) continue;
        // The raw source between "[" and the next "]" is kept, so a name with spaces or symbols
        // survives as written. When no "]" remains, the whole step stops there.
        int j = i + 1;
        while (j < count_ - 1 && !IsSeparator(j, ']')) ++j;
        if (!IsSeparator(j, ']')) return;
        const std::size_t begin = At(i).Column;   // 0-based position after "["
        const std::string inner = scanner_.Source().substr(begin, At(j).Column - 1 - begin);
        std::string name;
        if (!isPlainName(inner))
            name = quoted(inner);
        else if (dialect_detail::IsPostgresReserved(kv::text::asciiUpper(inner)))
            name = quoted(kv::text::asciiLower(inner));
        else
            name = inner;
        replace_[static_cast<std::size_t>(i)] = name;
        Delete(i + 1, j);
        // Continues after the "]", the tokens in between having been deleted.
        i = j;
    }
}

void DialectPass::ReservedNames()
{
    for (int i = 0; i < count_; ++i) {
        // An identifier already marked, deleted inside brackets or renamed like ISNULL, is left
        // alone; the rest are quoted in lower case when reserved only on PostgreSQL.
        if (At(i).Kind != TokenKind::Identifier || replace_[static_cast<std::size_t>(i)]) continue;
        if (dialect_detail::IsPostgresOnlyReserved(kv::text::asciiUpper(At(i).Text)))
            replace_[static_cast<std::size_t>(i)] = quoted(kv::text::asciiLower(At(i).Text));
    }
}

// SQLite: a parenthesised operand of UNION / EXCEPT / INTERSECT loses its parentheses, or becomes a
// derived table when it holds its own ORDER BY or TOP.
void DialectPass::UnionOperands()
{
    for (int i = 0; i < count_; ++i) {
        const int close = match_[static_cast<std::size_t>(i)];
        // A matched "(" opening a SELECT is an operand when a compound keyword, with or without
        // ALL, precedes it or one follows its ")".
        if (!IsSeparator(i, '(') || close < 0 || !IsKeyword(Next(i), "SELECT")) continue;
        const int before = Prev(i);
        const bool operand = IsCompoundKeyword(before) || (IsKeyword(before, "ALL") && IsCompoundKeyword(Prev(before))) ||
                             IsCompoundKeyword(Next(close));
        if (!operand) continue;
        const int inner = depth_[static_cast<std::size_t>(i)] + 1;
        bool ordered = false;
        // Only ORDER or TOP at the operand's own depth count, not those of deeper subqueries. A
        // TOP that TopClauses deleted is still found, since deletion leaves the token in place.
        for (int k = i + 1; k < close; ++k)
            if (depth_[static_cast<std::size_t>(k)] == inner && (IsKeyword(k, "ORDER") || IsKeyword(k, "TOP"))) ordered = true;
        if (ordered) {
            // The "(" becomes "SELECT * FROM (" and the original ")" closes it, so "(SELECT ...
            // ORDER BY x)" turns into a derived table; otherwise both brackets become blanks.
            replace_[static_cast<std::size_t>(i)] = "SELECT * FROM (";
        } else {
            replace_[static_cast<std::size_t>(i)] = " ";
            replace_[static_cast<std::size_t>(close)] = " ";
        }
    }
}

} // namespace kv::sql
