#pragma once
// The parsed form of a data-shaping command:
//   SHAPE {parent select} [AS alias]
//     APPEND ({child select} [[AS] alias] RELATE parentColumn TO childColumn [, ...]) [[AS] name]
//            [, (...) ...]
// A child may itself be a SHAPE command, bare or in parentheses; so may the parent, in parentheses.
// COMPUTE (aggregating shapes) is not supported and is refused with EShapeError, as is any text
// that does not follow the grammar. Braces inside string literals are text, not delimiters.

#include "runtime/core/Exceptions.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::shape {

KV_EXCEPTION_CLASS(EShapeError, EDatabaseError);

struct ShapeCommand;

// One pair of a RELATE clause, as bare column names (the last part of a qualified name).
struct Relation {
    std::string parentColumn;
    std::string childColumn;
};

// A command that gives rows: a plain statement or a nested SHAPE.
struct RowSource {
    std::string statement;                 // when `shape` is null
    std::unique_ptr<ShapeCommand> shape;
    int placeholders = 0;                  // the "?" of `statement`
};

struct ShapeChild {
    RowSource source;
    std::vector<Relation> relations;
    std::string name;                      // the chapter field's name
};

struct ShapeCommand {
    RowSource parent;
    std::vector<ShapeChild> children;

    // EShapeError when `text` is no SHAPE command this layer can run.
    static ShapeCommand Parse(std::string_view text);
};

// True when the first word of the text (after blanks) is SHAPE.
bool IsShapeCommand(std::string_view text);

} // namespace kv::shape
