#pragma once
// The result of a call as every tier reports it: an error type (0 = no error; 16, 32, 48, 64, 80 =
// the kind of message box), where the error arose, the platform's error code, the texts to show,
// help references, the box's buttons and event type, a stack of detailed errors and an optional
// recordset of the rows in error.
//
// Across process and COM boundaries it travels as a VResult: a two-dimensional array of variants
// (type 8204) [column 0..12, row 0..0], column c holding property c in the order below; column 11
// holds the stack as a nested array [0..9, 0..n-1] of TErrorItem rows (Empty without errors) and
// column 12 the ErrRecordset variant unchanged.

#include "platform/result/TErrorItem.h"
#include "runtime/com/ClassInfo.h"
#include "runtime/data/Recordset.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class TVarResult final : public PublishedObject {
public:
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const noexcept override { return staticClassInfo(); }

    TVarResult() = default;
    TVarResult(std::int32_t errorType, std::string component, std::string method, std::int32_t errorCode,
               std::string title, std::string message, std::string nativeMessage, std::string helpName,
               std::int32_t helpContext, std::int32_t buttons, char eventType,
               std::shared_ptr<ObjectList> stackErrors = nullptr);

    // A result whose texts, help, buttons, error and event type come from the catalogue record of
    // `errorCode` (falling back to the record of 1000 for codes above 999 and of 0 below), with the
    // message's placeholders filled from the "~"-separated `arguments`. Any failure (no file, not
    // exactly one record, a field missing) raises Exception "Fallo la creacion de la Excepcion".
    static std::shared_ptr<TVarResult> CreateFromCatalogue(const std::filesystem::path& catalogue,
                                                           std::string component, std::string method,
                                                           std::int32_t errorCode, std::string nativeMessage,
                                                           std::string_view arguments,
                                                           std::shared_ptr<ObjectList> stackErrors = nullptr);

    // Clears everything but the stack and the recordset; the event type becomes a blank.
    void Initialize();

    // Published in this order (the columns of the VResult).
    std::int32_t ErrorType = 0;
    std::string Component;
    std::string Method;
    std::int32_t ErrorCode = 0;
    std::string Title;
    std::string Message;
    std::string NativeMessage;
    std::string HelpName;
    std::int32_t HelpContext = 0;
    std::int32_t Buttons = 0;
    char EventType = ' ';   // one Latin-1 character: blank, "T", "L" or "S"
    // StackErrors: see below.
    Variant ErrRecordset;   // a recordset or Empty

    // The stack of TErrorItem; nullptr when absent. Setting another list replaces the old one; an
    // item that is no TErrorItem raises EInvalidCast (empty entries are dropped).
    const std::shared_ptr<ObjectList>& StackErrors() const noexcept { return stackErrors_; }
    void setStackErrors(std::shared_ptr<ObjectList> list);
    void ClearStackErrors();
    int StackErrorCount() const noexcept { return stackErrors_ ? stackErrors_->Count() : 0; }
    TErrorItem& StackError(int index) const;
    void AddStackError(std::shared_ptr<TErrorItem> item);

    // ---- Array form -----------------------------------------------------------------------------
    void ToVResult(Variant& vresult) const;
    Variant ToVResult() const;
    // A new result from a VResult, its empty Title set from the error type; nullptr for Empty (or an
    // array whose row holds no value). A variant that is no two-dimensional array raises the
    // variant-array errors (EVariantNotAnArrayError, EVariantBadIndexError).
    static std::shared_ptr<TVarResult> VResultToVarResult(const Variant& vresult);

    // ---- Merging --------------------------------------------------------------------------------
    // Appends the other result's errors to this one's stack, tied to a copy of the current row of
    // `recordset` (or of the other result's ErrRecordset) appended to this result's ErrRecordset.
    // A success never lowers a failure to success, and a failure merged into a success makes it one.
    void Merge(const TVarResult* other, Recordset* recordset = nullptr);
    void MergeVResult(const Variant& vresult, Recordset* recordset = nullptr);
    // The type a merged result keeps: -1 keeps `current`; 80 wins over all but 16; otherwise the
    // smaller code wins.
    static std::int32_t MergeErrorType(std::int32_t current, std::int32_t incoming);

    // ---- Texts ----------------------------------------------------------------------------------
    // Fills "%s" placeholders from the "~"-separated arguments (the last piece ends at its first line
    // feed). More than 12 pieces, or a format error, leave the message unchanged.
    static void FormatVResultMessage(std::string& message, std::string_view arguments);
    // "Atención" for 16, 32 and 80, "Consulta" for 48, "Información" for 64, else "".
    static std::string DefaultTitle(std::int32_t errorType);

private:
    std::shared_ptr<ObjectList> stackErrors_;
};

// True when `v` (through a by-ref) is an array of variants (8204) whose element [0,0] is not 0.
// EVariantBadIndexError when such an array has no element [0,0].
bool IsFailedVResult(const Variant& v);

} // namespace kv
