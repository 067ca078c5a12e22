#pragma once
// The user's companies as the platform hands them out: a two-dimensional array (row, column) or an
// array of rows; either way column 0 is the name and column 1 the number. A row shorter than two
// fields is skipped.

#include "runtime/variant/Variant.h"

#include <string>
#include <vector>

namespace kv::launcher {

struct CompanyRow {
    std::string name;
    Variant number;
};

std::vector<CompanyRow> CompanyRows(const Variant& rows);

} // namespace kv::launcher
