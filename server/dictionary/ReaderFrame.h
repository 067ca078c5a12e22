#pragma once
// The frame every reader runs in: Value starts as success; any exception becomes the exception
// driver's error result and the reader returns normally. Private to this folder.

#include "platform/result/TVarResult.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kv::dictionary {

template <class Body>
void TTalvo_DictionaryMtsR::Read(const char* method, const CallerTexts& callers, Variant& Value, Body&& body)
{
    Value = TVarResult().ToVResult();
    try {
        body();
    } catch (...) {
        Value = ErrorResult(method, callers, std::current_exception());
    }
}

// "%s" of a statement template replaced, in order, by `values` (numbers and module lists only).
std::string Fill(std::string_view statement, std::initializer_list<std::string> values);

} // namespace kv::dictionary
