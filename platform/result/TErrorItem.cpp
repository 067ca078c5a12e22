/*
 * Describes the ten published properties of TErrorItem to the class system, binding each one to
 * its member through an integer, text or variant accessor, and registers the class. The order of
 * the builder calls is the order of a stack row's columns in the array form, so reordering them
 * moves data between columns.
 */
#include "platform/result/TErrorItem.h"

namespace kv {

const ClassInfo& TErrorItem::staticClassInfo()
{
    // The ClassInfo is built once, on the first call, as a function-local static, so every caller
    // gets the same object. TVarResult::setStackErrors relies on this when it compares ClassInfo
    // addresses.
    static const ClassInfo info = ClassBuilder<TErrorItem>("TErrorItem")
                                      .variant("DetailBookMark", &TErrorItem::DetailBookMark)
                                      .integer("ErrorCode", &TErrorItem::ErrorCode)
                                      .integer("ErrorType", &TErrorItem::ErrorType)
                                      .text("FieldName", &TErrorItem::FieldName)
                                      .integer("HelpContext", &TErrorItem::HelpContext)
                                      .text("HelpName", &TErrorItem::HelpName)
                                      .variant("MasterBookMark", &TErrorItem::MasterBookMark)
                                      .text("Message", &TErrorItem::Message)
                                      .text("NativeMessage", &TErrorItem::NativeMessage)
                                      .text("FieldInMaster", &TErrorItem::FieldInMaster)
                                      .build();
    return info;
}

KV_REGISTER_CLASS(TErrorItem);

} // namespace kv
