#pragma once
// Test helper: a recordset written as text, one row a line, chapters nested in braces, so two
// results (of two databases) compare as one string and a failure shows the difference.

#include "runtime/data/Recordset.h"

#include <string>

namespace kv::testing {

inline std::string RecordsetText(Recordset& rs, bool withNames = true)
{
    std::string out;
    if (withNames) {
        for (int i = 0; i < rs.Fields().Count(); ++i) out += (i ? "|" : "") + rs.Fields()[i].Name();
        out += "\n";
    }
    if (rs.RecordCount() == 0) return out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        for (int i = 0; i < rs.Fields().Count(); ++i) {
            if (i) out += "|";
            const Variant v = rs.Value(i);
            if (RecordsetRef chapter = VarToRecordsetRef(v))
                out += "{" + RecordsetText(*chapter, false) + "}";
            else if (v.isNull())
                out += "null";
            else
                out += v.toString();
        }
        out += rs.Fields().Count() ? ";" : "";
    }
    return out;
}

} // namespace kv::testing
