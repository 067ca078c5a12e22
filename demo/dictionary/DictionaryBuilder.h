#pragma once
// Builds a dictionary database: the schema of server/schema and its rows, in one transaction, so a
// failure leaves nothing behind. Passwords (Usuario.Clave, Empresa.ClaveBD) are stored the way the
// dictionary readers compare them: enciphered with the installation's dictionary key by the
// platform's text encryption, which the server reverses with the matching private key.

#include "demo/dictionary/SeedSource.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {
class Connection;
}

namespace kv::demo {

// Turns a clear password into the text stored in the dictionary.
using PasswordCipher = std::function<std::string(std::string_view clear)>;

// The platform's text encryption under a public key (PEM). The key is checked on first use.
PasswordCipher CipherWithKey(std::filesystem::path publicKey);

// The rows of the demo installation DEMO01/001, as written in demo-dictionary.txt.
std::string_view DemoSeedSource();

// Creates the dictionary's tables on an empty database and loads `tables` into them, all or nothing.
void BuildDictionary(Connection& connection, const std::vector<SeedTable>& tables, const PasswordCipher& cipher);

// Runs `load` between the schema's creation and the commit, all in one transaction. On SQLite the
// foreign keys are checked before the commit so that a broken reference is named in the error.
void BuildDictionaryWith(Connection& connection, const std::function<void(Connection&)>& load);

} // namespace kv::demo
