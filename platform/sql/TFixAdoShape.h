#pragma once
// Rewrites a data-shaping command before it is executed:
//   SHAPE {parent select} APPEND ({child select} RELATE parent column TO child column)
// Every child select gets an EXISTS condition that restricts it to the rows related to the
// parent select's rows (the provider would otherwise read the whole child table), and the RELATE
// clause is left naming bare columns. Nested SHAPE children, several children and several column
// pairs per RELATE are handled; a child below a nested SHAPE repeats every restriction above it.
//
// Every text comes back re-joined from its SQL tokens, SHAPE or not: keywords in upper case,
// strings between single quotes, "$" hexadecimal numbers written with "0x"; blanks and line
// breaks stay as written.
//
// FixShape never throws. When the command cannot be rewritten (it ends where more is expected, a
// TOP is not followed by a number, it nests too deep or would grow too large) the result is an
// empty text: callers must check for it and never execute an empty command.

#include <string>
#include <string_view>

namespace kv::sql {

class TFixAdoShape {
public:
    static std::string FixShape(std::string_view commandText) noexcept;
};

} // namespace kv::sql
