#pragma once
// An ADO-style connection string: "Key=Value;" pairs with the OLE DB rules. Keys ignore case and
// surrounding blanks ("==" inside a key is a literal "="); a value is trimmed unless it is quoted
// with ' or ", and inside quotes the quote character is doubled. A value holding ";", a quote or
// outer blanks must be quoted. When a key repeats, the last value wins.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class ConnectionString {
public:
    struct Entry {
        std::string key;     // as written (trimmed)
        std::string value;   // unquoted
    };

    // EOleException 0x80004005 "Format of the initialization string does not conform to the OLE DB
    // connection-string rules." for an unterminated quote, text after a closing quote or a pair
    // without "=".
    static ConnectionString parse(std::string_view text);

    // The value of a key (ignoring case); nothing when the key is absent.
    std::optional<std::string> value(std::string_view key) const;
    // The value of the first of several synonyms that is present ("User ID", "UID", "User").
    std::optional<std::string> value(std::initializer_list<std::string_view> synonyms) const;
    std::string valueOr(std::initializer_list<std::string_view> synonyms, std::string_view fallback) const;
    const std::vector<Entry>& entries() const noexcept { return entries_; }

    // A value as it must be written into a connection string so that it reads back unchanged.
    static std::string quoteValue(std::string_view value);

private:
    std::vector<Entry> entries_;   // one per key, in order of first appearance
};

} // namespace kv
