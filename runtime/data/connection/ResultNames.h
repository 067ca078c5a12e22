#pragma once
// PostgreSQL folds unquoted names to lower case, so "SELECT Nombre AS NomCli" answers a column
// "nomcli". StatementSpellings finds how the statement itself spelled each identifier, so result
// columns read as written. Private to this folder; standard C++ only.

#include <string>
#include <string_view>
#include <vector>

namespace kv::connection_detail {

class StatementSpellings {
public:
    // Collects the identifiers of the statement (bare, "quoted" and [bracketed]), skipping string
    // literals and comments.
    explicit StatementSpellings(std::string_view sql);

    // The first spelling in the statement of a name equal to `driverName` ignoring case; the
    // driver's name itself when the statement has none, or when the driver's name has capitals
    // (then it was quoted and already reads as written).
    std::string spell(std::string_view driverName) const;

private:
    std::vector<std::string> identifiers_;
};

} // namespace kv::connection_detail
