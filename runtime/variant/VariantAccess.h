#pragma once
// Raw access to a variant's storage for the conversion, comparison and array code of this folder.
// Not included from outside the folder.

#include "runtime/variant/Variant.h"

#include <string>

namespace kv {

class VariantAccess {
public:
    // A variant of scalar type `vt` with zeroed storage (not for text, objects, arrays or refs).
    static Variant scalar(VarTypeCode vt) noexcept
    {
        Variant v;
        v.vt_ = vt;
        return v;
    }
    static auto& data(Variant& v) noexcept { return v.d_; }
    static const auto& data(const Variant& v) noexcept { return v.d_; }
};

namespace detail {
// "Could not convert variant of type (%s) into type (%s)"
[[noreturn]] void throwTypeCast(VarTypeCode from, VarTypeCode to);
// "Overflow while converting variant of type (%s) into type (%s)"
[[noreturn]] void throwOverflow(VarTypeCode from, VarTypeCode to);
[[noreturn]] void throwBadIndex();       // "Variant or safe array index out of bounds"
[[noreturn]] void throwInvalidOp();      // "Invalid variant operation"
[[noreturn]] void throwNotAnArray();     // "Variant is not an array"
[[noreturn]] void throwArrayCreate();    // "Error creating variant or safe array"
// The zero / empty value of an array element type (0, "", a null object, Empty for VT_VARIANT).
Variant zeroOf(VarTypeCode elementType);
// True for the element types a SafeArray can hold.
bool isArrayElementType(VarTypeCode elementType) noexcept;
} // namespace detail

} // namespace kv
