#pragma once
// One detailed error of a result's stack: a code, a type, the field and the texts, and the bookmarks
// of the rows it belongs to (MasterBookMark: the row of the result's ErrRecordset).

#include "runtime/com/ClassInfo.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <string>

namespace kv {

class TErrorItem final : public PublishedObject {
public:
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const noexcept override { return staticClassInfo(); }

    // Published in this order; the order is the column order of the array form.
    Variant DetailBookMark;
    std::int32_t ErrorCode = 0;
    std::int32_t ErrorType = 16;
    std::string FieldName;
    std::int32_t HelpContext = 0;
    std::string HelpName;
    Variant MasterBookMark;
    std::string Message;
    std::string NativeMessage;
    std::string FieldInMaster;
};

} // namespace kv
