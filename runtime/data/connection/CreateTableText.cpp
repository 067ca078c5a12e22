#include "runtime/data/connection/CreateTableText.h"

#include <cctype>
#include <cstddef>

namespace kv::connection_detail {

namespace {

struct Token {
    std::string text;   // a name without its quotes, a word, or one punctuation character
    bool word = false;  // a bare word (keywords are bare words)
    int depth = 0;      // parentheses open around it
};

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Names (quoted in "", [], `` or bare), words and punctuation; string literals and comments are
// dropped. A quote doubled inside a quoted name stands for itself.
std::vector<Token> tokens(std::string_view sql)
{
    std::vector<Token> out;
    int depth = 0;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            const auto end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(i, 2) == "/*") {
            const auto end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == '"' || c == '`' || c == '[' || c == '\'') {
            const char close = c == '[' ? ']' : c;
            std::string text;
            for (++i; i < sql.size(); ++i) {
                if (sql[i] == close && !(close != ']' && i + 1 < sql.size() && sql[i + 1] == close))
                    break;
                if (sql[i] == close)
                    ++i;   // the doubled quote
                text += sql[i];
            }
            ++i;
            if (c != '\'')
                out.push_back({std::move(text), false, depth});
        } else if (isWordChar(c)) {
            const std::size_t start = i;
            while (i < sql.size() && isWordChar(sql[i]))
                ++i;
            out.push_back({std::string(sql.substr(start, i - start)), true, depth});
        } else {
            if (c == ')')
                --depth;
            out.push_back({std::string(1, c), false, depth});
            if (c == '(')
                ++depth;
            ++i;
        }
    }
    return out;
}

bool isKeyword(const std::vector<Token>& t, std::size_t i, std::string_view keyword)
{
    return i < t.size() && t[i].word && sameName(t[i].text, keyword);
}

// Whether the tokens at `i` spell `kind` ("UNIQUE" or "PRIMARY KEY"); `i` moves past it.
bool readKind(const std::vector<Token>& t, std::size_t& i, std::string_view kind)
{
    if (sameName(kind, "UNIQUE") && isKeyword(t, i, "UNIQUE")) {
        i += 1;
        return true;
    }
    if (sameName(kind, "PRIMARY KEY") && isKeyword(t, i, "PRIMARY") && isKeyword(t, i + 1, "KEY")) {
        i += 2;
        return true;
    }
    return false;
}

// The first name of each item of the parenthesised column list at `i` ("(a COLLATE NOCASE, b DESC)").
std::vector<std::string> columnList(const std::vector<Token>& t, std::size_t i)
{
    std::vector<std::string> columns;
    if (i >= t.size() || t[i].text != "(")
        return columns;
    const int inside = t[i].depth + 1;
    bool itemStart = true;
    for (++i; i < t.size() && t[i].depth >= inside; ++i) {
        if (t[i].depth != inside)
            continue;
        if (t[i].text == ",") {
            itemStart = true;
        } else if (itemStart) {
            columns.push_back(t[i].text);
            itemStart = false;
        }
    }
    return columns;
}

bool sameColumns(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameName(a[i], b[i]))
            return false;
    return true;
}

} // namespace

std::string namedConstraint(std::string_view createTable, std::string_view kind, const std::vector<std::string>& columns)
{
    const std::vector<Token> t = tokens(createTable);
    std::size_t i = 0;
    while (i < t.size() && t[i].text != "(")
        ++i;
    // Each definition of the body starts after "(" or a "," at depth 1.
    for (++i; i < t.size() && t[i].depth >= 1;) {
        const std::size_t start = i;
        std::size_t end = i;
        while (end < t.size() && t[end].depth >= 1 && !(t[end].depth == 1 && t[end].text == ","))
            ++end;
        if (isKeyword(t, start, "CONSTRAINT") && start + 1 < end) {
            std::size_t k = start + 2;
            if (readKind(t, k, kind) && sameColumns(columnList(t, k), columns))
                return t[start + 1].text;
        } else if (columns.size() == 1 && sameName(t[start].text, columns.front())) {
            // A column definition: its own constraints follow its name and type.
            for (std::size_t k = start + 1; k + 1 < end; ++k)
                if (t[k].depth == 1 && isKeyword(t, k, "CONSTRAINT")) {
                    std::size_t after = k + 2;
                    if (readKind(t, after, kind))
                        return t[k + 1].text;
                }
        }
        i = end + 1;
    }
    return {};
}

} // namespace kv::connection_detail
