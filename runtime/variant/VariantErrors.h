#pragma once
// The variant error classes of the Delphi run-time library, with their standard texts. Handlers
// tell them apart by class name, so the names are kept exactly.

#include "runtime/core/Exceptions.h"

namespace kv {

KV_EXCEPTION_CLASS(EVariantInvalidOpError, EVariantError);      // "Invalid variant operation"
KV_EXCEPTION_CLASS(EVariantTypeCastError, EVariantError);       // "Could not convert variant of type (%s) into type (%s)"
KV_EXCEPTION_CLASS(EVariantOverflowError, EVariantError);       // "Overflow while converting variant of type (%s) into type (%s)"
KV_EXCEPTION_CLASS(EVariantInvalidArgError, EVariantError);     // "Invalid argument"
KV_EXCEPTION_CLASS(EVariantBadVarTypeError, EVariantError);     // "Invalid variant type"
KV_EXCEPTION_CLASS(EVariantBadIndexError, EVariantError);       // "Variant or safe array index out of bounds"
KV_EXCEPTION_CLASS(EVariantArrayLockedError, EVariantError);    // "Variant or safe array is locked"
KV_EXCEPTION_CLASS(EVariantNotAnArrayError, EVariantError);     // "Variant is not an array"
KV_EXCEPTION_CLASS(EVariantArrayCreateError, EVariantError);    // "Error creating variant or safe array"
KV_EXCEPTION_CLASS(EVariantNotImplError, EVariantError);        // "Operation not supported"
KV_EXCEPTION_CLASS(EVariantOutOfMemoryError, EVariantError);    // "Variant operation ran out memory"
KV_EXCEPTION_CLASS(EVariantUnexpectedError, EVariantError);     // "Unexpected variant error"
KV_EXCEPTION_CLASS(EVariantDispatchError, EVariantError);       // "Variant method calls not supported"
KV_EXCEPTION_CLASS(EVariantInvalidNullOpError, EVariantError);  // "Invalid NULL variant operation"

} // namespace kv
