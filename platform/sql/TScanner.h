#pragma once
// A small table-driven tokenizer that splits a text into tokens without losing anything:
// separators (blanks and line breaks among them, when they are in the separator set) come out as
// tokens of their own, so a text can be put together again from its tokens (see SourceText).
// Reading is iterative and linear in the length of the source; any input scans, nothing throws
// except allocation failure.

#include "platform/sql/TToken.h"

#include <bitset>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sql {

class TScanner {
public:
    // Called for every token before it is stored; it may change the token.
    using TokenNotification = std::function<void(TScanner&, TToken&)>;

    TScanner(std::string source, std::vector<std::string> keywords, std::string_view separators);
    virtual ~TScanner() = default;

    // Empties the token list and fills it with every token of the source; the last one is the
    // end-of-text token.
    virtual void Scan();

    int Count() const { return static_cast<int>(tokens_.size()); }
    const TToken* Token(int index) const;   // nullptr outside 0..Count()-1
    const std::vector<TToken>& Tokens() const { return tokens_; }

    bool IsKeyword(std::string_view text) const;

    const std::string& Source() const { return source_; }
    // The exact source characters of a token (quotes and prefixes included).
    std::string_view SourceText(const TToken& token) const;

    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    // When false, identifiers that are keywords come out as error tokens.
    bool RecogniseKeywords() const { return recogniseKeywords_; }
    void SetRecogniseKeywords(bool value) { recogniseKeywords_ = value; }
    // Empty (the default) means no comments are recognised. Separators are recognised first, so a
    // marker that starts with a separator character never opens a comment.
    const std::string& CommentMarker() const { return commentMarker_; }
    void SetCommentMarker(std::string marker) { commentMarker_ = std::move(marker); }
    void SetOnToken(TokenNotification notification) { onToken_ = std::move(notification); }

    bool IsSeparator(unsigned char c) const { return separators_.test(c); }

private:
    TToken NextToken();
    TToken ReadString(std::size_t begin, char quote);
    TToken ReadAfterDollar(std::size_t begin);
    TToken ReadAfterZero(std::size_t begin);
    TToken ReadNumber(std::size_t begin, std::string text);
    TToken ReadHex(std::size_t begin);
    TToken ReadIdentifier(std::size_t begin);
    TToken ReadComment(std::size_t begin);
    TToken ReadError(std::size_t begin);
    TToken Make(TokenKind kind, std::size_t begin, std::string text) const;
    TToken MakeError(std::size_t begin) const;
    bool AtEnd() const { return pos_ >= source_.size(); }
    unsigned char Peek(std::size_t ahead = 0) const;
    void RebuildLookup();

    std::string source_;
    std::vector<TToken> tokens_;
    std::vector<std::string> keywords_;   // sorted
    std::vector<std::string> lookup_;     // keywords as compared (upper case unless case sensitive)
    bool caseSensitive_ = false;
    bool recogniseKeywords_ = true;
    std::bitset<256> separators_;
    std::string commentMarker_;
    TokenNotification onToken_;
    std::size_t pos_ = 0;                 // scanning state: next source byte
};

} // namespace kv::sql
