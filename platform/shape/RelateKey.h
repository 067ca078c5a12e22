#pragma once
// The key that relates a child row to a parent row: the values of the RELATE columns in a form that
// compares numbers by value whatever their type (an integer parent column meets a bigint child
// column), texts exactly, dates by their day count. Private to this folder.

#include "runtime/variant/Variant.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::shape {

// Nothing when one of the values is Null or Empty: such a row relates to no row.
// `row` holds one value per field of its recordset.
std::optional<std::string> RelateKey(const Variant* row, const std::vector<int>& columns);

// Field names compare ignoring case, as the recordset's own lookup does.
bool SameFieldName(std::string_view a, std::string_view b);

} // namespace kv::shape
