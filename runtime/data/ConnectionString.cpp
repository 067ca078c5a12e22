/*
 * Parses OLE DB connection strings into an ordered list of key/value entries, and quotes values so
 * they can be written back. parse loops over the text: readKey consumes everything through the
 * next unescaped "=", and readValue consumes either a quoted value plus the ";" after it, or the
 * raw text up to the next ";". Both helpers advance the same shared position. A repeated key,
 * compared ignoring case, overwrites the earlier entry's value but keeps that entry's place and
 * spelling. Every malformed case goes through badFormat, which throws, so a parse never returns a
 * partial result.
 */
#include "runtime/data/ConnectionString.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

namespace kv {

namespace {

// The one error all malformed strings report; marked noreturn so callers need no value or branch
// after calling it.
[[noreturn]] void badFormat()
{
    throw EOleException("Format of the initialization string does not conform to the OLE DB connection-string rules.",
                        static_cast<std::int32_t>(0x80004005u), "Microsoft OLE DB Service Components");
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void skipBlanks(std::string_view s, std::size_t& pos)
{
    while (pos < s.size() && isBlank(s[pos]))
        ++pos;
}

// Reads a key up to its "=", turning "==" into a literal "=". Answers nothing at the end of text.
std::optional<std::string> readKey(std::string_view s, std::size_t& pos)
{
    std::string key;
    while (pos < s.size()) {
        const char c = s[pos];
        // A doubled "=" is a literal "=" in the key and does not end it: "a==b=1" gives the key
        // "a=b" with the value "1".
        if (c == '=') {
            if (pos + 1 < s.size() && s[pos + 1] == '=') {
                key += '=';
                pos += 2;
                continue;
            }
            ++pos;
            return text::trim(key);
        }
        // A ";" before any "=" closes a segment. Blank segments such as ";;" or a leading ";" are
        // skipped, but non-blank text there is a key with no value.
        if (c == ';') {
            if (!text::trim(key).empty())
                badFormat();   // "Key;" without a value
            key.clear();
        } else {
            key += c;
        }
        ++pos;
    }
    // At the end of the text, leftover non-blank text has no "=" and is the same error; blanks or
    // nothing simply end the parse.
    if (!text::trim(key).empty())
        badFormat();
    return std::nullopt;
}

std::string readValue(std::string_view s, std::size_t& pos)
{
    skipBlanks(s, pos);
    // Quoted form: a doubled quote inside is one literal quote, so 'it''s' reads as it's. Reaching
    // the end before the closing quote throws.
    if (pos < s.size() && (s[pos] == '"' || s[pos] == '\'')) {
        const char quote = s[pos++];
        std::string value;
        for (;;) {
            if (pos >= s.size())
                badFormat();
            if (s[pos] == quote) {
                if (pos + 1 < s.size() && s[pos + 1] == quote) {
                    value += quote;
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            value += s[pos++];
        }
        skipBlanks(s, pos);
        // Only blanks and then ";" or the end may follow a closing quote, so "'a' b;" throws.
        if (pos < s.size() && s[pos] != ';')
            badFormat();
        if (pos < s.size())
            ++pos;
        return value;
    }
    // Unquoted form runs to the next ";" and is trimmed, so it can never hold ";" or outer blanks.
    // A quote in the middle, as in x'y, stays literal.
    const std::size_t end = s.find(';', pos);
    std::string value = text::trim(s.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    pos = end == std::string_view::npos ? s.size() : end + 1;
    return value;
}

} // namespace

ConnectionString ConnectionString::parse(std::string_view text)
{
    ConnectionString result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto key = readKey(text, pos);
        if (!key)
            break;
        // "=1" or " =1" trims to an empty key, which is refused.
        if (key->empty())
            badFormat();
        std::string value = readValue(text, pos);
        bool replaced = false;
        // Linear search keeps one entry per key. "User=a;user=b" yields a single entry, key "User"
        // and value "b".
        for (auto& entry : result.entries_)
            if (text::equalsIgnoreCase(entry.key, *key)) {
                entry.value = std::move(value);
                replaced = true;
                break;
            }
        if (!replaced)
            result.entries_.push_back({std::move(*key), std::move(value)});
    }
    return result;
}

std::optional<std::string> ConnectionString::value(std::string_view key) const
{
    for (const auto& entry : entries_)
        if (text::equalsIgnoreCase(entry.key, key))
            return entry.value;
    return std::nullopt;
}

// Synonyms are tried in the order the caller lists them, not the order they appear in the string.
std::optional<std::string> ConnectionString::value(std::initializer_list<std::string_view> synonyms) const
{
    for (auto key : synonyms)
        if (auto v = value(key))
            return v;
    return std::nullopt;
}

// The fallback applies only when no synonym is present; a key present with an empty value returns
// "".
std::string ConnectionString::valueOr(std::initializer_list<std::string_view> synonyms, std::string_view fallback) const
{
    auto v = value(synonyms);
    return v ? *v : std::string(fallback);
}

std::string ConnectionString::quoteValue(std::string_view value)
{
    // An empty value needs no quotes: it is written as nothing and reads back as "" after
    // trimming.
    const bool needsQuotes = value.find_first_of(";'\"") != std::string_view::npos ||
                             (!value.empty() && (isBlank(value.front()) || isBlank(value.back())));
    if (!needsQuotes)
        return std::string(value);
    // Prefer the quote that does not occur; double it when both do.
    const char quote = value.find('"') == std::string_view::npos ? '"' : (value.find('\'') == std::string_view::npos ? '\'' : '"');
    std::string out(1, quote);
    for (char c : value) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

} // namespace kv
