#pragma once
// Every statement the dictionary readers run, built from the readers' own statement texts the way
// each reader puts them together, with sample numbers, module lists, conditions and bound values in
// place of the caller's. Kept apart from the texts themselves so that a changed text is tested as it
// now stands.

#include "runtime/variant/Variant.h"

#include <string>
#include <vector>

namespace kv::schema::testing {

struct ReaderRun {
    enum class Way {
        Rows,    // through the platform's ADO command into a recordset (SHAPE texts included)
        Count,   // wrapped in the row count the menu readers ask for
        Change,  // a statement without rows, run on the connection
    };

    std::string reader;   // which reader, and which of its forms
    std::string text;
    std::vector<Variant> parameters;
    Way way = Way::Rows;
};

std::vector<ReaderRun> ReaderRuns();

} // namespace kv::schema::testing
