#pragma once
// The readable source of a dictionary's rows: tables one after another, each a "[Table]" line, a
// header line naming its columns and one line a row, cells separated by "|" and trimmed:
//
//     # a comment
//     [Usuario]
//     IdUsuario | NombreUsuario | IdDominioCuenta | Clave
//     1         | ADMIN         | NULL            | cifrar(demo)
//
// A cell NULL is a null value, '' an empty text and cifrar(text) a password to be stored
// enciphered; any other cell is the value as written. Tables and columns are the dictionary's
// (server/schema), names ignoring case; integer columns take whole numbers.

#include <string>
#include <string_view>
#include <vector>

namespace kv::demo {

struct SeedValue {
    enum class Kind { Text, Null, Cipher };
    Kind kind = Kind::Text;
    std::string text;   // the value, or the clear text to encipher
};

struct SeedTable {
    std::string name;                       // spelled as the dictionary spells it
    std::vector<std::string> columns;       // idem
    std::vector<std::vector<SeedValue>> rows;
};

// Raises kv::Exception naming the line for a malformed source, an unknown table or column, a row
// of the wrong width or a cell an integer column cannot take.
std::vector<SeedTable> ParseSeed(std::string_view source);

} // namespace kv::demo
