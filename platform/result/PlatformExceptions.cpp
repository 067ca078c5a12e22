/*
 * Builds EInfoVResult from a VResult's element [6,0], and CheckVResult raises it for a failed
 * VResult.
 */
#include "platform/result/PlatformExceptions.h"

#include "platform/result/TVarResult.h"

namespace kv {

namespace {

std::string nativeMessageOf(const Variant& vresult)
{
    // A by-ref is followed first, so the message comes from the array it refers to.
    const Variant& v = vresult.deref();
    if (!v.isArray()) throw EVariantNotAnArrayError("Variant is not an array");
    return VarToStr(v.array().get({6, 0}));
}

} // namespace

EInfoVResult::EInfoVResult(const Variant& vresult)
    : Exception(nativeMessageOf(vresult)), vresult_(vresult.deref())
{
}

void CheckVResult(const Variant& v)
{
    if (IsFailedVResult(v)) throw EInfoVResult(v);
}

} // namespace kv
