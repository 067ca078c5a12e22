/*
 * Builds ADO-style connection strings for the SQL Server OLE DB provider and masks password values
 * in them. MaskConnectionString walks the text one "key=value" piece at a time: valueEnd finds
 * where each value stops, quotes included, and isPasswordKey decides whether the value is
 * replaced. BuildConnectionString passes every caller-supplied value through QuoteConnectionValue,
 * so a value holding ";" or quotes stays one value.
 */
#include "platform/db/ConnectionString.h"

#include "platform/db/TKvDB.h"
#include "runtime/data/ConnectionString.h"
#include "runtime/text/Text.h"

namespace kv {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isPasswordKey(std::string_view key)
{
    const std::string k = text::trim(key);
    return text::asciiEqualsIgnoreCase(k, "Password") || text::asciiEqualsIgnoreCase(k, "Pwd");
}

// The end of the value that starts at `pos` (at its ";" or at the end of the text). A quoted value
// runs to its closing quote, a doubled quote standing for one inside it.
std::size_t valueEnd(std::string_view s, std::size_t pos)
{
    std::size_t i = pos;
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        const char quote = s[i++];
        while (i < s.size()) {
            if (s[i] == quote) {
                // A doubled quote is skipped as one character of the value, so 'a''b' runs on past
                // the inner pair to its last quote.
                if (i + 1 < s.size() && s[i + 1] == quote) { i += 2; continue; }
                ++i;
                break;
            }
            ++i;
        }
    }
    // After a quoted value the search starts past its closing quote, so a ";" inside the quotes
    // never ends it; an unclosed quote leaves i at the end, and the value runs to the end of the
    // text.
    const std::size_t semicolon = s.find(';', i);
    return semicolon == std::string_view::npos ? s.size() : semicolon;
}

} // namespace

std::string QuoteConnectionValue(std::string_view value)
{
    return ConnectionString::quoteValue(value);
}

std::string MaskConnectionString(std::string_view s)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t equals = s.find('=', pos);
        const std::size_t semicolon = s.find(';', pos);
        // A piece with no "=" before its next ";", or no "=" left at all, is kept as it is and
        // never masked.
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            // A piece without a value: copied up to and with its ";".
            const std::size_t end = semicolon == std::string_view::npos ? s.size() : semicolon + 1;
            out.append(s.substr(pos, end - pos));
            pos = end;
            continue;
        }
        const std::size_t end = valueEnd(s, equals + 1);
        out.append(s.substr(pos, equals + 1 - pos));
        // The key is trimmed and compared without case, so " pwd " is masked too; "Pwd='x;y';User
        // ID=a" becomes "Pwd=***;User ID=a".
        if (isPasswordKey(s.substr(pos, equals - pos)))
            out += "***";
        else
            out.append(s.substr(equals + 1, end - equals - 1));
        // The ";" is written back only when the text had one there, so a last piece with no ";"
        // gets none.
        if (end < s.size()) out += ';';
        // When the value ran to the end, pos passes the size and the loop stops.
        pos = end + 1;
    }
    return out;
}

std::string TKvDB::BuildConnectionString(std::string_view server, std::string_view user,
                                         std::string_view password, std::string_view catalog,
                                         bool integratedSecurity, bool dataShape)
{
    std::string s = dataShape ? "Provider=MSDataShape.1;Data Provider=SQLOLEDB.1;Persist Security Info=True;"
                              : "Provider=SQLOLEDB.1;Persist Security Info=True;";
    if (!catalog.empty()) s += "Initial Catalog=" + QuoteConnectionValue(catalog) + ";";
    // With integrated security the user and password are left out even when given.
    if (integratedSecurity) {
        s += "Integrated Security=SSPI;";
    } else {
        if (!user.empty()) s += "User ID=" + QuoteConnectionValue(user) + ";";
        if (!password.empty()) s += "Password=" + QuoteConnectionValue(password) + ";";
    }
    // The data source always comes last; an empty server gives "(Local)".
    s += "Data Source= " + (server.empty() ? std::string("(Local)") : QuoteConnectionValue(server)) + ";";
    return s;
}

} // namespace kv
