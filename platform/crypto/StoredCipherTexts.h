#pragma once
// The one reader of the texts an installation's dictionary keeps enciphered under its password key:
// every user's Clave and every company's ClaveBD. vostreld and kvtablerod both read them through
// it, and add the dictionary's own connection password where they know it.

#include <string>
#include <vector>

namespace kv {

class Connection;

// The non-empty texts of those columns, over an open connection to the dictionary. Raises as the
// connection does.
std::vector<std::string> ReadStoredCipherTexts(Connection& dictionary);

} // namespace kv
