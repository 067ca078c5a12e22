#pragma once
// Reads the result of an executed query into a new disconnected Recordset: field definitions from
// the driver's record info, every row (up to maxRecords) converted to Variants of the field types.
// Private to this folder.

#include "runtime/data/Recordset.h"

#include <QSqlQuery>

#include <string_view>

namespace kv::connection_detail {

class Backend;

// `statement` is the text as the caller wrote it (for the spelling of result names). A query with no
// result set gives a closed recordset.
RecordsetRef readResult(Backend& backend, QSqlQuery& query, std::string_view statement, std::int32_t maxRecords);

} // namespace kv::connection_detail
