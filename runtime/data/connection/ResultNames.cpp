/*
 * Collects identifier spellings from SQL text in one pass in the constructor, then answers lookups
 * from that list. The scan steps over string literals and both comment forms, so their words are
 * never collected. It keeps bare, double-quoted and bracketed identifiers in statement order,
 * keywords included. For "SELECT Nombre AS NomCli FROM T", the list is SELECT, Nombre, AS, NomCli,
 * FROM, T, and spell("nomcli") answers "NomCli".
 */
#include "runtime/data/connection/ResultNames.h"

#include "runtime/text/Text.h"

namespace kv::connection_detail {

namespace {

bool startsIdentifier(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool continuesIdentifier(unsigned char c) { return startsIdentifier(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }

// Position after a delimited run that ends with `close`, where a doubled `close` stays inside.
std::size_t skipDelimited(std::string_view s, std::size_t pos, char close)
{
    // A doubled delimiter stays inside the run: for 'it''s', scanning starts after the opening
    // quote and returns the position just past the last quote. An unterminated run answers
    // s.size().
    while (pos < s.size()) {
        if (s[pos] == close) {
            if (pos + 1 < s.size() && s[pos + 1] == close) {
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        ++pos;
    }
    return pos;
}

} // namespace

StatementSpellings::StatementSpellings(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\'') {
            i = skipDelimited(s, i + 1, '\'');
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            // The newline itself is left for the next pass, which skips it as an ordinary
            // character.
            const auto end = s.find('\n', i);
            i = end == std::string_view::npos ? s.size() : end;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            // An unterminated block comment swallows the rest of the text.
            const auto end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '"' || c == '[') {
            const std::size_t start = i + 1;
            i = skipDelimited(s, start, c == '"' ? '"' : ']');
            // The stored spelling is the raw text between the delimiters, so a doubled delimiter
            // stays doubled. The guard gives an empty name when the opening delimiter is the last
            // character.
            identifiers_.emplace_back(s.substr(start, i > start ? i - start - 1 : 0));
        } else if (startsIdentifier(c)) {
            const std::size_t start = i;
            while (i < s.size() && continuesIdentifier(static_cast<unsigned char>(s[i])))
                ++i;
            identifiers_.emplace_back(s.substr(start, i - start));
        } else if (c >= '0' && c <= '9') {
            // Consuming the whole run here keeps the "e5" of 1e5 from being read as an identifier
            // on the next pass.
            while (i < s.size() && continuesIdentifier(static_cast<unsigned char>(s[i])))
                ++i;   // a number (or 1e5) is no identifier
        } else {
            ++i;
        }
    }
}

std::string StatementSpellings::spell(std::string_view driverName) const
{
    // A name that lowering changes has capitals, so it is answered as it stands.
    if (text::asciiLower(driverName) != driverName)
        return std::string(driverName);
    for (const auto& id : identifiers_)
        if (text::equalsIgnoreCase(id, driverName))
            return id;
    return std::string(driverName);
}

} // namespace kv::connection_detail
