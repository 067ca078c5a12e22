#pragma once
// The built-in dialect alternatives as plain data (DialectAlternativeTable.cpp). Private to this
// folder.

#include <cstddef>

namespace kv::sql::dialect_detail {

struct BuiltInAlternative {
    const char* original;
    const char* postgreSql;
    const char* sqlite;
};

extern const BuiltInAlternative kBuiltInAlternatives[];
extern const std::size_t kBuiltInAlternativeCount;

} // namespace kv::sql::dialect_detail
