#pragma once
// The messages of the dataset framework (the data access layer's own English texts, kept as the
// screens' error handlers expect them) and the helper that raises them. A dataset with a Name
// prefixes the message with it ("Clientes: Field 'X' not found"), as components do.

#include "runtime/core/Exceptions.h"

#include <string>
#include <string_view>

namespace kv {

class TDataSet;

namespace dataset_text {
inline constexpr std::string_view FieldNotFound = "Field '%s' not found";
inline constexpr std::string_view FieldRequired = "Field '%s' must have a value";
inline constexpr std::string_view NotEditing = "Dataset not in edit or insert mode";
inline constexpr std::string_view FieldReadOnly = "Field '%s' cannot be modified";
inline constexpr std::string_view DataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr std::string_view DataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr std::string_view DataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr std::string_view DataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr std::string_view RecordNotFound = "Record not found";
inline constexpr std::string_view DuplicateFieldName = "Duplicate field name '%s'";
inline constexpr std::string_view NoRecordset = "Missing recordset";
inline constexpr std::string_view InvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
inline constexpr std::string_view InvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
inline constexpr std::string_view InvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
inline constexpr std::string_view InvalidDateValue = "'%s' is not a valid date and time for field '%s'";
// Format arguments: the value, the field's name, the lowest and the highest allowed value (%g).
inline constexpr std::string_view FieldRangeError = "%g is not a valid value for field '%s'. The allowed range is %g to %g";
inline constexpr std::string_view LookupInfoError = "Lookup information for field '%s' is incomplete";
inline constexpr std::string_view NotDataField = "Field '%s' is not a data field";
inline constexpr std::string_view KeyCountMismatch = "Number of key values does not match the key fields";
} // namespace dataset_text

// Replaces each "%s" of `text` in turn by the arguments.
std::string fillText(std::string_view text, std::initializer_list<std::string_view> args);

// Raises EDatabaseError with `message`, prefixed by the dataset's name when it has one.
[[noreturn]] void DatabaseError(std::string_view message, const TDataSet* dataSet = nullptr);
[[noreturn]] void DatabaseErrorFmt(std::string_view text, std::initializer_list<std::string_view> args,
                                   const TDataSet* dataSet = nullptr);

} // namespace kv
