#pragma once
// The errors the recordset raises. They are kv::EOleException with ADO's own codes and texts and the
// source "ADODB.Recordset" (or "ADODB.Field" / "ADODB.Fields"), so handlers written against ADO's
// error numbers keep working. Persisted data that is truncated or corrupt raises
// ERecordsetFormatError (an EOleException with code adErrInvalidPersistedData). Files that cannot be
// read or written raise kv::EFOpenError / kv::EFCreateError.

#include "runtime/core/Exceptions.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// ADO error numbers as HRESULTs (0x800A0000 + the number) and the OLE DB ones ADO passes on.
inline constexpr std::int32_t adErrInvalidArgument = static_cast<std::int32_t>(0x800A0BB9u);     // 3001
inline constexpr std::int32_t adErrNoCurrentRecord = static_cast<std::int32_t>(0x800A0BCDu);     // 3021
inline constexpr std::int32_t adErrIllegalOperation = static_cast<std::int32_t>(0x800A0C93u);    // 3219
inline constexpr std::int32_t adErrFeatureNotAvailable = static_cast<std::int32_t>(0x800A0CB3u); // 3251
inline constexpr std::int32_t adErrItemNotFound = static_cast<std::int32_t>(0x800A0CC1u);        // 3265
inline constexpr std::int32_t adErrDataConversion = static_cast<std::int32_t>(0x800A0D5Du);      // 3421
inline constexpr std::int32_t adErrObjectClosed = static_cast<std::int32_t>(0x800A0E78u);        // 3704
inline constexpr std::int32_t adErrObjectOpen = static_cast<std::int32_t>(0x800A0E79u);          // 3705
// Multiple-step operation generated errors: a value that the field cannot hold.
inline constexpr std::int32_t DB_E_ERRORSOCCURRED = static_cast<std::int32_t>(0x80040E21u);
// The row was deleted: it can be read but not changed or deleted again.
inline constexpr std::int32_t DB_E_DELETEDROW = static_cast<std::int32_t>(0x80040E23u);
// Persisted recordset bytes that are truncated, corrupt or of an unknown version (ADO's 3001 family).
inline constexpr std::int32_t adErrInvalidPersistedData = adErrInvalidArgument;

// ADO's texts for the codes above.
inline constexpr std::string_view kTextInvalidArgument =
    "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
inline constexpr std::string_view kTextNoCurrentRecord =
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.";
inline constexpr std::string_view kTextIllegalOperation = "Operation is not allowed in this context.";
inline constexpr std::string_view kTextFeatureNotAvailable =
    "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype.";
inline constexpr std::string_view kTextItemNotFound =
    "Item cannot be found in the collection corresponding to the requested name or ordinal.";
inline constexpr std::string_view kTextObjectClosed = "Operation is not allowed when the object is closed.";
inline constexpr std::string_view kTextObjectOpen = "Operation is not allowed when the object is open.";
inline constexpr std::string_view kTextRowDeleted = "A given HROW referred to a hard- or soft-deleted row.";
inline constexpr std::string_view kTextErrorsOccurred = "Multiple-step operation generated errors. Check each status value.";

// Raised when persisted recordset data cannot be read; the message says what is wrong and where.
KV_EXCEPTION_CLASS(ERecordsetFormatError, EOleException);

namespace recordset_errors {
// Throws EOleException(text, code, source). The source defaults to "ADODB.Recordset".
[[noreturn]] void raise(std::int32_t code, std::string_view text, std::string_view source = "ADODB.Recordset");
[[noreturn]] void invalidArgument(std::string_view source = "ADODB.Recordset");
[[noreturn]] void noCurrentRecord();
[[noreturn]] void itemNotFound(std::string_view source = "ADODB.Fields");
[[noreturn]] void objectClosed();
[[noreturn]] void objectOpen();
[[noreturn]] void illegalOperation();
[[noreturn]] void readOnly();
[[noreturn]] void rowDeleted();
[[noreturn]] void errorsOccurred(std::string_view source = "ADODB.Field");
// ERecordsetFormatError "Recordset data is truncated or corrupt: " + detail.
[[noreturn]] void badFormat(std::string_view detail);
// ERecordsetFormatError "Recordset data is too large to open: " + detail (well-formed data past the
// memory a load may build).
[[noreturn]] void tooLarge(std::string_view detail);
} // namespace recordset_errors

} // namespace kv
