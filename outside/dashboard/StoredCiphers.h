#pragma once
// The cipher texts an installation stores under its password key, which kvtablerod refuses as the
// inner layer of a password (platform/crypto StoredCipherBlocks): read from the installation's
// dictionary file (SQLite: every user's Clave and every company's ClaveBD), or from a list of them,
// one a line. Both throw std::runtime_error naming the file when it cannot be read.

#include "platform/crypto/StoredCipherBlocks.h"

#include <filesystem>

namespace kv::tablero {

StoredCipherBlocks ReadDictionaryCiphers(const std::filesystem::path& dictionary);
// Blank lines are skipped; a line's surrounding blanks are no part of its text.
StoredCipherBlocks ReadCipherList(const std::filesystem::path& list);

} // namespace kv::tablero
