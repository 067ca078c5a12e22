/*
 * Tests the token scanners: TScannerSQL, passed around as a TScanner, and the general TScanner
 * with its own keyword list, separator set and comment marker. It also tests SqlText, which writes
 * one token back as SQL. Most checks compare lists of kind and text pairs built with the Tok
 * helper. They rely on each scan ending in an EndOfText token, and on SourceText giving each
 * token's exact source slice, so that the slices joined together rebuild the input.
 */
#include "platform/sql/TScannerSQL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kv::sql;

namespace {

// Keeps only kind and text, leaving out position and tag, so the expected lists stay short. The
// defaulted == compares both fields.
struct Tok {
    TokenKind kind;
    std::string text;
    bool operator==(const Tok&) const = default;
};

// Lets gtest print a Tok in failure messages, with the kind shown as its number.
std::ostream& operator<<(std::ostream& os, const Tok& t)
{
    return os << static_cast<int>(t.kind) << ":[" << t.text << "]";
}

// Copies every token, EndOfText included, so each expected list ends with the end-of-text entry.
std::vector<Tok> scan(TScanner& scanner)
{
    scanner.Scan();
    std::vector<Tok> out;
    for (const auto& t : scanner.Tokens()) out.push_back({t.Kind, t.Text});
    return out;
}

std::vector<Tok> scanSql(const std::string& text)
{
    TScannerSQL scanner(text);
    return scan(scanner);
}

// Short names for the kinds used most, so that expected token lists fit on one line.
constexpr auto K = TokenKind::Keyword;
constexpr auto I = TokenKind::Identifier;
constexpr auto S = TokenKind::Separator;
constexpr auto E = TokenKind::EndOfText;
constexpr auto X = TokenKind::Error;

} // namespace

TEST(SqlScanner, BlanksAreTokensAndKeywordsComeBackInUpperCase)
{
    EXPECT_EQ(scanSql("SELECT a FROM t"),
              (std::vector<Tok>{{K, "SELECT"}, {S, " "}, {I, "a"}, {S, " "}, {K, "FROM"}, {S, " "}, {I, "t"}, {E, ""}}));
    // \r\n gives two separator tokens, one for each character.
    EXPECT_EQ(scanSql("select\tx\r\n"),
              (std::vector<Tok>{{K, "SELECT"}, {S, "\t"}, {I, "x"}, {S, "\r"}, {S, "\n"}, {E, ""}}));
}

// Each text scans into exactly one token before the end of text.
TEST(SqlScanner, RecognisesEachKindOfToken)
{
    struct Case { std::string source; TokenKind kind; std::string text; };
    // The text is the token's value, not its source: hex numbers lose their 0x or $ prefix and
    // strings their outer quotes, with doubled quotes kept. Error tokens keep the source as
    // written, and a bare ? is one of them.
    const std::vector<Case> cases = {
        {"Select1", I, "Select1"},
        {"sElEcT", K, "SELECT"},
        {"Nombre_2", I, "Nombre_2"},
        {"0x1F", TokenKind::HexNumber, "1F"},
        {"0Xab", TokenKind::HexNumber, "ab"},
        {"$1F", TokenKind::HexNumber, "1F"},
        {"0x1G", X, "0x1G"},
        {"'it''s'", TokenKind::String, "it''s"},
        {"\"a'b\"", TokenKind::String, "a'b"},
        {"''", TokenKind::String, ""},
        {"12.5", TokenKind::DecimalNumber, "12.5"},
        {"12.", TokenKind::DecimalNumber, "12."},
        {"0.25", TokenKind::DecimalNumber, "0.25"},
        {"007", TokenKind::Integer, "007"},
        {"0", TokenKind::Integer, "0"},
        {"'abc", X, "'abc"},
        {"\"abc", X, "\"abc"},
        {"?", X, "?"},
        {"\xC3\xB1", X, "\xC3\xB1"},   // one UTF-8 character, one error token
        {"\xFF", X, "\xFF"},
        {"$", S, "$"},
        {"{", S, "{"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanSql(c.source), (std::vector<Tok>{{c.kind, c.text}, {E, ""}})) << c.source;
    }
}

TEST(SqlScanner, NumbersAndNamesEndWhereTheirCharactersEnd)
{
    // A second dot starts a new token: 12.5.3 gives 12.5, a dot and 3.
    EXPECT_EQ(scanSql("12.5.3"),
              (std::vector<Tok>{{TokenKind::DecimalNumber, "12.5"}, {S, "."}, {TokenKind::Integer, "3"}, {E, ""}}));
    // A $ with no hex digit after it is a separator, and G then starts a name.
    EXPECT_EQ(scanSql("$G"), (std::vector<Tok>{{S, "$"}, {I, "G"}, {E, ""}}));
    // A name may not start with an underscore, so _ is an error token and x is a name.
    EXPECT_EQ(scanSql("_x"), (std::vector<Tok>{{X, "_"}, {I, "x"}, {E, ""}}));
    EXPECT_EQ(scanSql("a.b"), (std::vector<Tok>{{I, "a"}, {S, "."}, {I, "b"}, {E, ""}}));
    // Two adjacent double-quoted strings stay two tokens: a doubled double quote is not read as an
    // escape.
    EXPECT_EQ(scanSql("\"a\"\"b\""), (std::vector<Tok>{{TokenKind::String, "a"}, {TokenKind::String, "b"}, {E, ""}}));
}

TEST(SqlScanner, ColumnsAndLengthsLocateEachTokenInTheSource)
{
    // Columns count from 1 and grow by each token's source length: SELECT at 1, a blank at 7, 'x'
    // at 8 (three characters), a blank at 11, $1F at 12 and the end of text at 15.
    TScannerSQL scanner("SELECT 'x' $1F");
    scanner.Scan();
    ASSERT_EQ(scanner.Count(), 6);
    const std::vector<std::size_t> columns = {1, 7, 8, 11, 12, 15};
    const std::vector<std::string> sources = {"SELECT", " ", "'x'", " ", "$1F", ""};
    for (int i = 0; i < scanner.Count(); ++i) {
        EXPECT_EQ(scanner.Token(i)->Column, columns[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(scanner.Token(i)->Line, 1);
        EXPECT_EQ(scanner.SourceText(*scanner.Token(i)), sources[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(scanner.Token(2)->Quote, '\'');
    // Indexes below 0 or at Count() give nullptr.
    EXPECT_EQ(scanner.Token(-1), nullptr);
    EXPECT_EQ(scanner.Token(6), nullptr);
}

// The exact source of the tokens, one after another, is the text itself, whatever it holds.
TEST(SqlScanner, TokensRebuildTheSourceExactly)
{
    // The texts include broken UTF-8, an unterminated string, a bare " and the empty text, and
    // each must still end in EndOfText.
    const std::vector<std::string> texts = {
        "select * from T where N = \"x\" and $1f = 0X1f -- it's\r\n",
        "SHAPE {SELECT 1} APPEND ({SELECT 2} RELATE a TO b)",
        "'unterminated",
        "a ? b \xC3\xB1 \xE2\x82 \x80 0x1G 12. \"",
        "",
    };
    for (const auto& text : texts) {
        TScannerSQL scanner(text);
        scanner.Scan();
        std::string rebuilt;
        for (const auto& t : scanner.Tokens()) rebuilt += scanner.SourceText(t);
        EXPECT_EQ(rebuilt, text);
        EXPECT_EQ(scanner.Tokens().back().Kind, E);
    }
}

TEST(SqlScanner, ScanningAgainStartsAfresh)
{
    TScannerSQL scanner("a b");
    scanner.Scan();
    scanner.Scan();
    // Two scans leave the four tokens of one scan (a, a blank, b and the end), so the second scan
    // does not add to the first.
    EXPECT_EQ(scanner.Count(), 4);
}

TEST(SqlScanner, KeywordsAreKnownInAnyCase)
{
    TScannerSQL scanner("");
    // The match is in any case but on the whole word, so TOPS is not a keyword.
    EXPECT_TRUE(scanner.IsKeyword("relate"));
    EXPECT_TRUE(scanner.IsKeyword("TOP"));
    EXPECT_FALSE(scanner.IsKeyword("TOPS"));
    EXPECT_FALSE(scanner.IsKeyword(""));
}

// A general scanner: its own keywords and separators, blanks outside the separator set skipped,
// an optional comment marker.
TEST(Scanner, SkipsBlanksThatAreNotSeparatorsAndReadsComments)
{
    // Blanks are not in the separator set "/," and are dropped. Y is the only keyword and matches
    // the lower-case y in the text.
    TScanner scanner("x //  note  \ny / z /w", {"Y"}, "/,");
    scanner.SetCommentMarker("//");
    EXPECT_EQ(scan(scanner), (std::vector<Tok>{{I, "x"}, {S, "/"}, {S, "/"}, {I, "note"}, {K, "Y"},
                                              {S, "/"}, {I, "z"}, {S, "/"}, {I, "w"}, {E, ""}}))
        << "a separator wins over the comment marker";

    // Here / is not a separator, so // starts a comment whose text is the rest of the line without
    // its blanks. # is in neither set, so each # is an error token.
    TScanner plain("x //  note  \ny # z #w #", {"Y"}, ",");
    plain.SetCommentMarker("//");
    EXPECT_EQ(scan(plain), (std::vector<Tok>{{I, "x"}, {TokenKind::Comment, "note"}, {K, "Y"}, {X, "#"},
                                            {I, "z"}, {X, "#"}, {I, "w"}, {X, "#"}, {E, ""}}));
    // The comment token's column is 3, where its // marker begins.
    EXPECT_EQ(plain.Token(1)->Column, 3u);
}

TEST(Scanner, CommentMarkerThatDoesNotMatch)
{
    // -- only starts a comment as the whole marker: -x becomes one error token holding both
    // characters, and the final - is an error token too.
    TScanner scanner("a -- b\n-x -", {}, " \n");
    scanner.SetCommentMarker("--");
    EXPECT_EQ(scan(scanner), (std::vector<Tok>{{I, "a"}, {S, " "}, {TokenKind::Comment, "b"}, {X, "-x"},
                                              {S, " "}, {X, "-"}, {E, ""}}));
    TScanner alone("- a", {}, " ");
    alone.SetCommentMarker("--");
    EXPECT_EQ(scan(alone), (std::vector<Tok>{{S, "-"}, {S, " "}, {I, "a"}, {E, ""}}));
}

TEST(Scanner, KeywordOptions)
{
    // With case sensitivity on, only the exact GO is a keyword, and the other spellings are names.
    TScanner sensitive("Go GO go", {"GO"}, " ");
    sensitive.SetCaseSensitive(true);
    EXPECT_EQ(scan(sensitive), (std::vector<Tok>{{I, "Go"}, {S, " "}, {K, "GO"}, {S, " "}, {I, "go"}, {E, ""}}));

    TScanner unrecognised("go x", {"Go"}, " ");
    // With keyword recognition off, go, which matches the listed Go, comes back as an error token,
    // while x stays a name.
    unrecognised.SetRecogniseKeywords(false);
    EXPECT_EQ(scan(unrecognised), (std::vector<Tok>{{X, "go"}, {S, " "}, {I, "x"}, {E, ""}}));
}

TEST(Scanner, NotificationSeesEveryTokenBeforeItIsStored)
{
    // a, b gives five tokens: a, the comma, a blank, b and the end of text. The callback numbers
    // them through Tag.
    TScannerSQL scanner("a, b");
    int seen = 0;
    scanner.SetOnToken([&](TScanner&, TToken& token) {
        ++seen;
        token.Tag = seen;
        // Even a notification that changes the end of text cannot keep the scan going.
        if (token.Kind == TokenKind::EndOfText) token.Kind = TokenKind::Error;
    });
    scanner.Scan();
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(scanner.Count(), 5);
    // The Tag set in the callback is kept in the stored token, so the fifth token, the end of
    // text, holds 5.
    EXPECT_EQ(scanner.Token(4)->Tag, 5);
}

TEST(SqlText, WritesTokensBackAsSql)
{
    struct Case { std::string source; std::string sql; };
    // Strings are written between single quotes with the single quotes inside them doubled, $ hex
    // becomes 0x, keywords are upper-cased, and an unterminated string comes back as written.
    const std::vector<Case> cases = {
        {"'it''s'", "'it''s'"},
        {"\"O'Brien\"", "'O''Brien'"},
        {"\"x\"", "'x'"},
        {"$1F", "0x1F"},
        {"0x1f", "0x1f"},
        {"0x", "0x"},
        {"'open", "'open"},
        {"select", "SELECT"},
    };
    for (const auto& c : cases) {
        TScannerSQL scanner(c.source);
        scanner.Scan();
        EXPECT_EQ(SqlText(*scanner.Token(0)), c.sql) << c.source;
    }
}
