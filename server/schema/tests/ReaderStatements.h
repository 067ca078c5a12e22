#pragma once
// The statements the dictionary readers run, written as the readers write them (SHAPE commands
// as their parent and child selects), with sample values in place of the caller's.

#include <string_view>
#include <vector>

namespace kv::schema::testing {

const std::vector<std::string_view>& ReaderStatements();

} // namespace kv::schema::testing
