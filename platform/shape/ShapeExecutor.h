#pragma once
// Runs a data-shaping command on any Connection and answers one disconnected Recordset: the parent
// rows with one chapter field (adChapter) per APPEND, holding for each parent row a recordset of the
// child rows whose RELATE columns equal the parent's, in the order the child select gave them.
// Every select runs once through a Command (and so through the connection's statement rewriter, the
// dialect pass); child rows are grouped by their relate key in memory. Null keys relate to nothing.
// Each chapter column also records the child's fields (ChapterShape.h), so a result without parent
// rows still tells what a new row's chapter holds.
//
// Parameters are bound to the "?" of the pieces in the order they stand in the whole text.

#include "platform/shape/ShapeCommand.h"
#include "runtime/data/Recordset.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kv {
class Connection;
}

namespace kv::shape {

struct ShapeOptions {
    std::int32_t commandTimeout = 30;   // seconds, each select
    std::int32_t maxRecords = 0;        // parent rows at most (0 = all)
};

RecordsetRef ExecuteShape(Connection& connection, std::string_view text, std::span<const Variant> parameters = {},
                          const ShapeOptions& options = {});
RecordsetRef ExecuteShape(Connection& connection, const ShapeCommand& command, std::span<const Variant> parameters = {},
                          const ShapeOptions& options = {});

} // namespace kv::shape
