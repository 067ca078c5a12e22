// Type names and error texts as the Delphi run-time library writes them.
#include "runtime/variant/Variant.h"

#include "runtime/variant/VariantAccess.h"

#include <cstdio>

namespace kv {

namespace {

constexpr const char* TypeNames[] = {
    "Empty",   "Null",    "Smallint", "Integer", "Single",  "Double",   "Currency", "Date",
    "OleStr",  "Dispatch", "Error",   "Boolean", "Variant", "Unknown",  "Decimal",  "$000F",
    "ShortInt", "Byte",   "Word",     "LongWord", "Int64",  "UInt64",
};

} // namespace

std::string VarTypeAsText(VarTypeCode type)
{
    const VarTypeCode base = type & VT_TYPEMASK;
    std::string name;
    if (base < std::size(TypeNames)) {
        name = TypeNames[base];
    } else {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "$%04X", static_cast<unsigned>(base));
        name = buffer;
    }
    if (type & VT_ARRAY) name = "Array " + name;
    if (type & VT_BYREF) name = "Ref to " + name;
    return name;
}

namespace detail {

void throwTypeCast(VarTypeCode from, VarTypeCode to)
{
    throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(from) + ") into type (" +
                                VarTypeAsText(to) + ")");
}

void throwOverflow(VarTypeCode from, VarTypeCode to)
{
    throw EVariantOverflowError("Overflow while converting variant of type (" + VarTypeAsText(from) +
                                ") into type (" + VarTypeAsText(to) + ")");
}

void throwBadIndex()
{
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
}

void throwInvalidOp()
{
    throw EVariantInvalidOpError("Invalid variant operation");
}

void throwNotAnArray()
{
    throw EVariantNotAnArrayError("Variant is not an array");
}

void throwArrayCreate()
{
    throw EVariantArrayCreateError("Error creating variant or safe array");
}

bool isArrayElementType(VarTypeCode t) noexcept
{
    return (t >= VT_I2 && t <= VT_DECIMAL) || (t >= VT_I1 && t <= VT_UINT);
}

Variant zeroOf(VarTypeCode t)
{
    switch (t) {
    case VT_VARIANT: return Variant();
    case VT_BSTR: return Variant(std::string());
    case VT_DISPATCH: return Variant(ObjectRef());
    case VT_UNKNOWN: return Variant::unknown(ObjectRef());
    case VT_DECIMAL: return Variant(Decimal());
    default: return VariantAccess::scalar(t);
    }
}

} // namespace detail

} // namespace kv
