#include "platform/sql/TScanner.h"

#include "runtime/text/Text.h"

#include <algorithm>

namespace kv::sql {

namespace {

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(unsigned char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes of the UTF-8 character that starts with `lead`; 1 for anything that is not a lead byte,
// so a stray byte never swallows its neighbours.
std::size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

} // namespace

TScanner::TScanner(std::string source, std::vector<std::string> keywords, std::string_view separators)
    : source_(std::move(source)), keywords_(std::move(keywords))
{
    for (unsigned char c : separators) separators_.set(c);
    std::sort(keywords_.begin(), keywords_.end());
    RebuildLookup();
}

void TScanner::SetCaseSensitive(bool value)
{
    caseSensitive_ = value;
    RebuildLookup();
}

void TScanner::RebuildLookup()
{
    lookup_.clear();
    for (const auto& k : keywords_) lookup_.push_back(caseSensitive_ ? k : kv::text::asciiUpper(k));
    std::sort(lookup_.begin(), lookup_.end());
}

bool TScanner::IsKeyword(std::string_view text) const
{
    if (caseSensitive_) return std::binary_search(lookup_.begin(), lookup_.end(), text);
    return std::binary_search(lookup_.begin(), lookup_.end(), kv::text::asciiUpper(text));
}

const TToken* TScanner::Token(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return &tokens_[static_cast<std::size_t>(index)];
}

std::string_view TScanner::SourceText(const TToken& token) const
{
    if (token.Column == 0 || token.Column - 1 > source_.size()) return {};
    return std::string_view(source_).substr(token.Column - 1, token.Length);
}

void TScanner::Scan()
{
    tokens_.clear();
    // SQL text averages a little over three bytes a token; one allocation instead of a dozen.
    tokens_.reserve(source_.size() / 3 + 16);
    pos_ = 0;
    for (;;) {
        TToken token = NextToken();
        // Decided before the notification, so a notification that changes the kind cannot make
        // the scan run forever at the end of the text.
        const bool end = token.Kind == TokenKind::EndOfText;
        if (onToken_) onToken_(*this, token);
        tokens_.push_back(std::move(token));
        if (end) return;
    }
}

unsigned char TScanner::Peek(std::size_t ahead) const
{
    const std::size_t at = pos_ + ahead;
    return at < source_.size() ? static_cast<unsigned char>(source_[at]) : 0;
}

TToken TScanner::Make(TokenKind kind, std::size_t begin, std::string text) const
{
    TToken token;
    token.Kind = kind;
    token.Text = std::move(text);
    token.Column = begin + 1;
    token.Length = pos_ - begin;
    return token;
}

// An error token carries the source characters as they stand, delimiters included, so a text
// re-joined from its tokens keeps them (an unterminated string stays unterminated).
TToken TScanner::MakeError(std::size_t begin) const
{
    return Make(TokenKind::Error, begin, source_.substr(begin, pos_ - begin));
}

TToken TScanner::NextToken()
{
    for (;;) {
        const std::size_t begin = pos_;
        if (AtEnd()) return Make(TokenKind::EndOfText, begin, {});
        const unsigned char c = Peek();
        if (c == '"' || c == '\'') return ReadString(begin, static_cast<char>(c));
        if (c == '$') return ReadAfterDollar(begin);
        if (c == '0') return ReadAfterZero(begin);
        if (c >= '1' && c <= '9') return ReadNumber(begin, {});
        if (isLetter(c)) return ReadIdentifier(begin);
        if (IsSeparator(c)) {
            ++pos_;
            return Make(TokenKind::Separator, begin, std::string(1, static_cast<char>(c)));
        }
        if (!commentMarker_.empty() && c == static_cast<unsigned char>(commentMarker_[0])) return ReadComment(begin);
        if (!isBlank(c)) return ReadError(begin);
        ++pos_;
    }
}

TToken TScanner::ReadString(std::size_t begin, char quote)
{
    ++pos_;
    std::string text;
    for (;;) {
        const std::size_t next = source_.find(quote, pos_);
        if (next == std::string::npos) {
            pos_ = source_.size();
            return MakeError(begin);
        }
        text.append(source_, pos_, next - pos_);
        pos_ = next + 1;
        if (quote == '\'' && Peek() == '\'') {
            text += "''";
            ++pos_;
            continue;
        }
        TToken token = Make(TokenKind::String, begin, std::move(text));
        token.Quote = quote;
        return token;
    }
}

TToken TScanner::ReadAfterDollar(std::size_t begin)
{
    ++pos_;
    if (isHexDigit(Peek())) return ReadHex(begin);
    if (IsSeparator('$')) return Make(TokenKind::Separator, begin, "$");
    return MakeError(begin);
}

TToken TScanner::ReadAfterZero(std::size_t begin)
{
    ++pos_;
    const unsigned char c = Peek();
    if (c == 'x' || c == 'X') {
        ++pos_;
        return ReadHex(begin);
    }
    if (c == '.' || isDigit(c)) return ReadNumber(begin, "0");
    return Make(TokenKind::Integer, begin, "0");
}

// Digits, then at most one "." that turns the integer into a decimal number.
TToken TScanner::ReadNumber(std::size_t begin, std::string text)
{
    TokenKind kind = TokenKind::Integer;
    for (;;) {
        const unsigned char c = Peek();
        if (AtEnd()) break;
        if (isDigit(c)) {
            text += static_cast<char>(c);
        } else if (c == '.' && kind == TokenKind::Integer) {
            text += '.';
            kind = TokenKind::DecimalNumber;
        } else {
            break;
        }
        ++pos_;
    }
    return Make(kind, begin, std::move(text));
}

// Hex digits; a letter beyond F is taken too and spoils the token.
TToken TScanner::ReadHex(std::size_t begin)
{
    std::string text;
    bool bad = false;
    while (!AtEnd()) {
        const unsigned char c = Peek();
        if (isHexDigit(c)) {
            text += static_cast<char>(c);
        } else if (isLetter(c)) {
            bad = true;
        } else {
            break;
        }
        ++pos_;
    }
    if (bad) return MakeError(begin);
    return Make(TokenKind::HexNumber, begin, std::move(text));
}

TToken TScanner::ReadIdentifier(std::size_t begin)
{
    while (!AtEnd() && (isLetter(Peek()) || isDigit(Peek()) || Peek() == '_')) ++pos_;
    std::string text = source_.substr(begin, pos_ - begin);
    if (!IsKeyword(text)) return Make(TokenKind::Identifier, begin, std::move(text));
    if (!recogniseKeywords_) return Make(TokenKind::Error, begin, std::move(text));
    return Make(TokenKind::Keyword, begin, kv::text::asciiUpper(text));
}

TToken TScanner::ReadComment(std::size_t begin)
{
    ++pos_;
    for (std::size_t i = 1; i < commentMarker_.size(); ++i) {
        if (!AtEnd() && Peek() == static_cast<unsigned char>(commentMarker_[i])) {
            ++pos_;
            continue;
        }
        if (!AtEnd() && (IsSeparator(Peek()) || isBlank(Peek()))) {
            // Not a comment after all: the marker's first character stands alone as a separator
            // and the rest is read again as tokens of its own.
            pos_ = begin + 1;
            return Make(TokenKind::Separator, begin, std::string(1, commentMarker_[0]));
        }
        if (!AtEnd()) pos_ += std::min(utf8Length(Peek()), source_.size() - pos_);
        return MakeError(begin);
    }
    const std::size_t end = source_.find_first_of("\r\n", pos_);
    const std::size_t stop = end == std::string::npos ? source_.size() : end;
    std::string text = kv::text::trim(std::string_view(source_).substr(pos_, stop - pos_));
    pos_ = end == std::string::npos ? stop : stop + 1;
    return Make(TokenKind::Comment, begin, std::move(text));
}

// One character that starts no token: a UTF-8 character is kept whole.
TToken TScanner::ReadError(std::size_t begin)
{
    std::size_t length = utf8Length(Peek());
    if (length > source_.size() - pos_) length = 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((Peek(i) & 0xC0) != 0x80) {
            length = 1;
            break;
        }
    }
    pos_ += length;
    return MakeError(begin);
}

} // namespace kv::sql
