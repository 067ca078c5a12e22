#pragma once
// Where the hives live and how they are read and written (private to runtime/registry). A read
// takes the hive as it is on disk now; a write is one read-modify-write of the whole hive file under
// its lock, so writers in several processes never lose each other's values.

#include "runtime/registry/HiveFile.h"

#include <functional>
#include <memory>
#include <string_view>

namespace kv::hive {

std::string_view rootName(Hive hive);   // "HKEY_LOCAL_MACHINE", ...

// The hive as it is on disk now; an empty hive when the file is missing or unreadable. Parsed
// documents are kept while the file's bytes stay the same.
std::shared_ptr<const HiveDocument> snapshot(Hive hive);

// Runs `change` on the hive read under the lock and writes the result back when it answers true.
// Creates the hive's folder when missing. Throws kv::ERegistryException when the hive cannot be
// written; exceptions of `change` pass through and leave the hive as it was.
void update(Hive hive, const std::function<bool(HiveDocument&)>& change);

} // namespace kv::hive
