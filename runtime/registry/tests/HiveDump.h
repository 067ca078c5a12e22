/*
 * Walks a HiveDocument depth first into text: preamble lines, then for each key its path, every
 * field of every value, its kept lines and its subkeys, all in stored order. Documents whose
 * contents and order agree always give the same text.
 */
#pragma once
// A readable dump of everything a parsed hive holds, for comparing two parses.

#include "runtime/registry/HiveFile.h"

#include <string>

namespace kv::hive {

inline void dumpKey(std::string& out, const Key& key, const std::string& path)
{
    out += "[" + path + "]\n";
    for (const Value& value : key.values) {
        out += "  " + value.name + " kind " + std::to_string(int(value.kind)) + " text " + value.text + " number " +
               std::to_string(value.number) + " bytes";
        for (auto b : value.bytes)
            out += " " + std::to_string(b);
        out += "\n";
    }
    for (const std::string& line : key.keptLines)
        out += "  kept " + line + "\n";
    // The root's path is empty, so a child of the root is dumped as "\A" and its child as "\A\B".
    for (const Key& subkey : key.subkeys)
        dumpKey(out, subkey, path + "\\" + subkey.name);
}

inline std::string dump(const HiveDocument& doc)
{
    std::string out;
    for (const std::string& line : doc.preamble)
        out += "preamble " + line + "\n";
    dumpKey(out, doc.root, "");
    return out;
}

} // namespace kv::hive
