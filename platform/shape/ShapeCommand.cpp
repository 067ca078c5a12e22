/*
 * Parses a SHAPE command by recursive descent over the SQL scanner's tokens. Shape reads the
 * parent (a braced statement, or a nested SHAPE in parentheses), an optional alias and the APPEND
 * list; Child reads one child's source, its RELATE pairs and its chapter name. Braced statements
 * are not parsed: their exact source text is cut out by token columns, and their "?" are counted.
 * Every departure from the grammar throws EShapeError, while IsShapeCommand looks only at the
 * first word, without scanning.
 */
#include "platform/shape/ShapeCommand.h"

#include "platform/sql/TScannerSQL.h"

#include <cctype>

namespace kv::shape {

namespace {

using kv::sql::TokenKind;
using kv::sql::TToken;

// Depth starts at 0 and grows by one for each nested SHAPE, so at most 33 levels are read.
constexpr int kMaxNesting = 32;

// A recursive-descent reader over the tokens of the command; blanks are skipped between tokens.
class ShapeParser {
public:
    // scanner_ is declared before tokens_, so it exists when Tokens() is bound; Scan fills the
    // tokens afterwards.
    explicit ShapeParser(std::string_view text) : scanner_(std::string(text)), tokens_(scanner_.Tokens())
    {
        scanner_.Scan();
    }

    ShapeCommand Command()
    {
        ShapeCommand command = Shape(0);
        if (Cur().Kind != TokenKind::EndOfText) Fail("unexpected text after the command");
        return command;
    }

private:
    // Skips blank tokens but never moves past the last token; Advance keeps the same bound, so at
    // the end of the text both keep answering that last token.
    const TToken& Cur()
    {
        while (pos_ + 1 < tokens_.size() && kv::sql::IsWhitespace(tokens_[pos_])) ++pos_;
        return tokens_[pos_];
    }
    bool AtKeyword(std::string_view upper) { return Cur().Kind == TokenKind::Keyword && Cur().Text == upper; }
    bool AtSeparator(char c) { return Cur().Kind == TokenKind::Separator && Cur().Text.size() == 1 && Cur().Text[0] == c; }
    void Advance() { if (pos_ + 1 < tokens_.size()) ++pos_; }
    void Expect(char c, const char* what)
    {
        if (!AtSeparator(c)) Fail(what);
        Advance();
    }
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw EShapeError("SHAPE command: " + what);
    }

    ShapeCommand Shape(int depth)
    {
        if (depth > kMaxNesting) Fail("nested too deep");
        if (!AtKeyword("SHAPE")) Fail("SHAPE expected");
        Advance();
        ShapeCommand command;
        if (AtSeparator('(')) {
            Advance();
            command.parent.shape = std::make_unique<ShapeCommand>(Shape(depth + 1));
            Expect(')', "\")\" expected after the parent command");
        } else {
            command.parent = Statement();
        }
        // The parent's alias is read and dropped.
        if (AtKeyword("AS")) {
            Advance();
            Name();
        }
        if (AtKeyword("COMPUTE")) Fail("COMPUTE is not supported; only APPEND ... RELATE can be run");
        if (!AtKeyword("APPEND")) return command;
        Advance();
        for (;;) {
            command.children.push_back(Child(depth, static_cast<int>(command.children.size()) + 1));
            if (!AtSeparator(',')) break;
            Advance();
        }
        if (AtKeyword("COMPUTE")) Fail("COMPUTE is not supported; only APPEND ... RELATE can be run");
        return command;
    }

    // "{" statement "}": the statement's exact source text.
    RowSource Statement()
    {
        if (!AtSeparator('{')) Fail("\"{\" expected");
        const std::size_t open = pos_;
        int placeholders = 0;
        std::size_t close = open + 1;
        // Scans raw tokens, blanks included, up to the first "}" separator; a "}" inside a string
        // literal lies within a string token and does not close. The scanner yields "?" as an
        // Error token, which is what is counted.
        for (; close < tokens_.size(); ++close) {
            const TToken& t = tokens_[close];
            if (t.Kind == TokenKind::EndOfText) Fail("\"}\" missing");
            if (t.Kind == TokenKind::Separator && t.Text == "}") break;
            if (t.Kind == TokenKind::Error && t.Text == "?") ++placeholders;
        }
        const std::size_t begin = tokens_[open].Column;   // 0-based, just after "{"
        RowSource source;
        // The "}" token's column also points just after it, hence the -1: for "{ab}" the columns
        // are 1 and 4, giving substr(1, 2) = "ab".
        source.statement = scanner_.Source().substr(begin, tokens_[close].Column - 1 - begin);
        source.placeholders = placeholders;
        pos_ = close;
        Advance();
        return source;
    }

    ShapeChild Child(int depth, int number)
    {
        Expect('(', "\"(\" expected before a child command");
        ShapeChild child;
        if (AtKeyword("SHAPE")) {
            child.source.shape = std::make_unique<ShapeCommand>(Shape(depth + 1));
        } else if (AtSeparator('(')) {
            Advance();
            child.source.shape = std::make_unique<ShapeCommand>(Shape(depth + 1));
            Expect(')', "\")\" expected after a child SHAPE command");
        } else {
            child.source = Statement();
        }
        if (AtKeyword("AS")) Advance();
        // The child's alias, with or without AS, is read and dropped.
        if (Cur().Kind == TokenKind::Identifier) Name();   // the child's alias
        if (AtKeyword("COMPUTE")) Fail("COMPUTE is not supported; only APPEND ... RELATE can be run");
        if (!AtKeyword("RELATE")) Fail("RELATE expected");
        Advance();
        for (;;) {
            Relation relation;
            relation.parentColumn = Column();
            if (!AtKeyword("TO")) Fail("TO expected");
            Advance();
            relation.childColumn = Column();
            child.relations.push_back(std::move(relation));
            if (!AtSeparator(',')) break;
            Advance();
        }
        Expect(')', "\")\" expected after RELATE");
        // The numbered default stands unless a name follows the closing parenthesis; after AS a
        // name is required.
        child.name = "Chapter" + std::to_string(number);
        if (AtKeyword("AS")) {
            Advance();
            child.name = Name();
        } else if (Cur().Kind == TokenKind::Identifier) {
            child.name = Name();
        }
        return child;
    }

    std::string Name()
    {
        if (Cur().Kind != TokenKind::Identifier) Fail("a name expected");
        std::string name = Cur().Text;
        Advance();
        return name;
    }

    // A column reference, possibly qualified; its last part.
    std::string Column()
    {
        std::string name = Name();
        // Only a dot that directly follows a name, with no blank between, continues the reference;
        // each further part replaces the name, so s.IdServer gives IdServer.
        while (pos_ + 1 < tokens_.size() && tokens_[pos_].Kind == TokenKind::Separator && tokens_[pos_].Text == ".") {
            Advance();
            name = Name();
        }
        return name;
    }

    kv::sql::TScannerSQL scanner_;
    const std::vector<TToken>& tokens_;
    std::size_t pos_ = 0;
};

} // namespace

ShapeCommand ShapeCommand::Parse(std::string_view text)
{
    return ShapeParser(text).Command();
}

bool IsShapeCommand(std::string_view text)
{
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos || text.size() - i < 5) return false;
    std::string word(text.substr(i, 5));
    for (char& c : word) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    // The word must end here, at the end of the text or before a character that is not a letter,
    // digit or underscore: shape{x} passes, SHAPEX fails.
    const bool endsWord = text.size() - i == 5 || !(std::isalnum(static_cast<unsigned char>(text[i + 5])) || text[i + 5] == '_');
    return word == "SHAPE" && endsWord;
}

} // namespace kv::shape
