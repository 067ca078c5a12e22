#pragma once
// One run of the dialect pass over one statement (see SqlDialect.h for what it adapts). Every
// change is recorded against a token (text put before it, text in its place, text after it) and the
// statement is re-joined once at the end, so untouched tokens keep their exact source bytes.
// Private to this folder.

#include "platform/sql/SqlDialect.h"
#include "platform/sql/TScannerSQL.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sql {

class DialectPass {
public:
    DialectPass(std::string_view sql, SqlDialect dialect);
    std::string Run();

private:
    std::optional<std::string> SessionSetting() const;
    void RefuseOldOuterJoins() const;
    void OrderByNullsFirst();
    void TopClauses();
    void FunctionNames();
    void OptionClauses();
    void UnicodeLiterals();
    void Concatenations();
    void Placeholders();
    void BracketedNames();
    void ReservedNames();
    void UnionOperands();

    // Positions: next / previous token that is not a blank (-1 before the first).
    int Next(int i) const;
    int Prev(int i) const;
    bool IsKeyword(int i, std::string_view upper) const;
    bool IsWord(int i, std::string_view upper) const;   // an identifier, compared ignoring case
    bool IsSeparator(int i, char c) const;
    bool IsCompoundKeyword(int i) const;
    // The last non-blank token of the select that `i` stands in, and the token that ends it.
    int SelectEnd(int i, int* stop = nullptr) const;
    void Delete(int from, int to);        // from..to inclusive
    void DeleteWithBlanksAfter(int from, int to);
    std::string Source(int i) const { return std::string(scanner_.SourceText(tokens_[static_cast<std::size_t>(i)])); }
    const TToken& At(int i) const { return tokens_[static_cast<std::size_t>(i)]; }

    TScannerSQL scanner_;
    const std::vector<TToken>& tokens_;
    SqlDialect dialect_;
    int count_ = 0;
    std::vector<int> depth_;   // nesting depth; an opening or closing bracket stands at the outer depth
    std::vector<int> match_;   // the matching bracket of "(", ")", "{", "}" (-1: none)
    std::vector<std::optional<std::string>> replace_;
    std::vector<std::string> before_;
    std::vector<std::string> after_;
};

} // namespace kv::sql
