#pragma once
// The kinds of a published property, numbered as the platform's type information numbers them.
// These numbers travel (in converter tables and tests), so they are fixed.

#include <cstdint>

namespace kv {

enum class TypeKind : std::uint8_t {
    Unknown = 0,
    Integer = 1,       // 32-bit integer
    Char = 2,          // one 8-bit (Latin-1) character
    Enumeration = 3,   // ordinal value
    Float = 4,         // double
    ShortString = 5,
    Set = 6,           // not handled by the converters
    Class = 7,         // an object reference (a PublishedObject, a TList or a TStringList)
    Method = 8,        // not handled
    WChar = 9,         // one UTF-16 code unit
    LString = 10,      // text
    WString = 11,      // wide text (UTF-8 inside the process, as every text)
    Variant = 12,
    Array = 13,        // not handled
    Record = 14,       // not handled
    Interface = 15,    // an object held by a variant (a recordset)
    Int64 = 16,        // not handled
    DynArray = 17,     // not handled
};

} // namespace kv
