#include "platform/sql/TFixAdoShape.h"

#include "platform/sql/ShapeWalk.h"
#include "platform/sql/TScannerSQL.h"
#include "runtime/core/Exceptions.h"

#include <map>

namespace kv::sql {

namespace {

// The tokens written back in order, with the walk's inserts and replacements applied from the
// last collected to the first.
std::string rejoin(const std::vector<TToken>& tokens, const std::vector<TItemReemplazo>& replacements)
{
    std::map<std::size_t, std::string> changed;
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
        auto [entry, fresh] = changed.try_emplace(it->Index);
        if (fresh) entry->second = SqlText(tokens[it->Index]);
        if (it->Insert) {
            entry->second = " " + it->Text + " " + entry->second;
        } else {
            entry->second = it->Text;
        }
    }
    std::size_t size = 0;
    for (const auto& token : tokens) size += token.Length + 2;
    for (const auto& [index, text] : changed) size += text.size();
    std::string out;
    out.reserve(size);
    auto next = changed.begin();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (next != changed.end() && next->first == i) {
            out += next->second;
            ++next;
        } else {
            AppendSqlText(out, tokens[i]);
        }
    }
    return out;
}

bool sameLetter(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

// The text of the placeholder "<<%" n "P%>>", "<<%" n "CP%>>" or "<<%" n "R%>>" (letters in any
// case) that starts at `at`, and its length; nullptr when there is none for a known child.
const std::string* placeholderAt(std::string_view text, std::size_t at,
                                 const std::vector<TTagNumeroReemplazo>& tags, std::size_t& length)
{
    std::size_t i = at + 3;
    const std::size_t digits = i;
    std::size_t number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 9) {
        number = number * 10 + static_cast<std::size_t>(text[i] - '0');
        ++i;
    }
    const std::size_t count = i - digits;
    if (count == 0 || (count > 1 && text[digits] == '0') || number >= tags.size()) return nullptr;
    const TTagNumeroReemplazo& tag = tags[number];
    const std::string* value = nullptr;
    if (i + 1 < text.size() && sameLetter(text[i], 'C') && sameLetter(text[i + 1], 'P')) {
        value = &tag.ChildColumns;
        i += 2;
    } else if (i < text.size() && sameLetter(text[i], 'P')) {
        value = &tag.ParentColumns;
        i += 1;
    } else if (i < text.size() && sameLetter(text[i], 'R')) {
        value = &tag.Condition;
        i += 1;
    } else {
        return nullptr;
    }
    if (text.substr(i, 3) != "%>>") return nullptr;
    length = i + 3 - at;
    return value;
}

// Every placeholder of a known child replaced by its text, in one pass: a filled-in text is never
// searched again, so a column reference can never be taken for a placeholder.
std::string fillPlaceholders(std::string_view text, const std::vector<TTagNumeroReemplazo>& tags)
{
    if (tags.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t done = 0;
    for (std::size_t at = text.find("<<%"); at != std::string_view::npos; at = text.find("<<%", at)) {
        std::size_t length = 0;
        const std::string* value = placeholderAt(text, at, tags, length);
        if (!value) {
            ++at;
            continue;
        }
        out.append(text, done, at - done);
        out += *value;
        if (out.size() > ShapeWalk::MaxProducedBytes) throw EParserError("El comando SHAPE reescrito es demasiado largo");
        at += length;
        done = at;
    }
    out.append(text, done);
    return out;
}

} // namespace

std::string TFixAdoShape::FixShape(std::string_view commandText) noexcept
{
    try {
        TScannerSQL scanner{std::string(commandText)};
        scanner.Scan();
        const std::vector<TToken>& tokens = scanner.Tokens();
        ShapeWalk walk(tokens);
        std::size_t first = 0;
        while (IsWhitespace(tokens[first])) ++first;   // the end-of-text token stops it
        if (tokens[first].Kind == TokenKind::Keyword && tokens[first].Text == "SHAPE") walk.Run(first);
        return fillPlaceholders(rejoin(tokens, walk.Replacements()), walk.Tags());
    } catch (...) {
        return {};
    }
}

} // namespace kv::sql
