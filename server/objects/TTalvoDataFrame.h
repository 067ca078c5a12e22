#pragma once
// The handled part every method of the data object runs its work in. Private to this folder.

#include "server/objects/TTalvoData.h"

#include <exception>

namespace kv::objects {

template <class Texts, class Work>
void TTalvoData::Handled(const char* method, const Texts& texts, Variant& Value, Work&& work)
{
    Value = Variant();   // success
    try {
        work();
        SetComplete();
    } catch (...) {
        Value = ErrorResult(method, CallTexts::Of(texts), std::current_exception());
        SetAbort();
    }
}

// "TTalvoData." and the method's name, as the entry and exit lines show it.
inline std::string MethodLine(std::string_view method)
{
    return "TTalvoData." + std::string(method);
}

} // namespace kv::objects
