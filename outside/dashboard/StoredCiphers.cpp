#include "outside/dashboard/StoredCiphers.h"

#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/text/Text.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace kv::tablero {

namespace {

// The dictionary's columns enciphered under the installation's password key.
constexpr const char* kStoredCiphers = "Select Clave From Usuario Where Clave Is Not Null Union All "
                                       "Select ClaveBD From Empresa Where ClaveBD Is Not Null";

} // namespace

// Opened read-only: the file is never created or changed here.
StoredCipherBlocks ReadDictionaryCiphers(const std::filesystem::path& dictionary)
{
    if (!std::filesystem::is_regular_file(dictionary))
        throw std::runtime_error("no se puede leer el diccionario " + dictionary.string());
    StoredCipherBlocks blocks;
    try {
        Connection connection(DatabaseType::SQLITE, "Data Source=" + dictionary.string() + ";Mode=Read");
        connection.Open();
        Command read(connection, kStoredCiphers);
        RecordsetRef rows = read.Execute();
        if (rows->RecordCount() > 0)
            for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) blocks.Add(VarToStr(rows->Value(0)));
    } catch (const Exception& error) {
        throw std::runtime_error("no se puede leer el diccionario " + dictionary.string() + ": " + error.what());
    }
    return blocks;
}

StoredCipherBlocks ReadCipherList(const std::filesystem::path& list)
{
    std::ifstream in(list);
    if (!in) throw std::runtime_error("no se puede leer " + list.string());
    StoredCipherBlocks blocks;
    for (std::string line; std::getline(in, line);)
        if (const std::string cipher = text::trim(line); !cipher.empty()) blocks.Add(cipher);
    if (in.bad()) throw std::runtime_error("no se puede leer " + list.string());
    return blocks;
}

} // namespace kv::tablero
