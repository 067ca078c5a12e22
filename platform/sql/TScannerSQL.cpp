#include "platform/sql/TScannerSQL.h"

namespace kv::sql {

TScannerSQL::TScannerSQL(std::string source) : TScanner(std::move(source), Keywords(), Separators()) {}

void AppendSqlText(std::string& out, const TToken& token)
{
    switch (token.Kind) {
    case TokenKind::String:
        out += '\'';
        if (token.Quote == '"') {
            // A single-quoted string keeps its doubled quotes in the text; a double-quoted one
            // has them single, and they must be doubled to stay inside the literal.
            for (char c : token.Text) {
                if (c == '\'') out += '\'';
                out += c;
            }
        } else {
            out += token.Text;
        }
        out += '\'';
        break;
    case TokenKind::HexNumber:
        out += "0x";
        out += token.Text;
        break;
    default:
        out += token.Text;
    }
}

std::string SqlText(const TToken& token)
{
    std::string out;
    AppendSqlText(out, token);
    return out;
}

bool IsWhitespace(const TToken& token)
{
    if (token.Kind != TokenKind::Separator || token.Text.size() != 1) return false;
    const char c = token.Text[0];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace kv::sql
