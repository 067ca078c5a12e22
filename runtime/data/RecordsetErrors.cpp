/*
 * Turns each recordset error into a thrown exception. The named helpers pair an ADO or OLE DB code
 * with its fixed text and hand both to raise, which throws EOleException with the given source.
 * badFormat and tooLarge instead throw ERecordsetFormatError, with a prefixed message, code
 * adErrInvalidPersistedData and source ADODB.Recordset.
 */
#include "runtime/data/RecordsetErrors.h"

namespace kv::recordset_errors {

void raise(std::int32_t code, std::string_view text, std::string_view source)
{
    throw EOleException(std::string(text), code, std::string(source));
}

void invalidArgument(std::string_view source) { raise(adErrInvalidArgument, kTextInvalidArgument, source); }
void noCurrentRecord() { raise(adErrNoCurrentRecord, kTextNoCurrentRecord); }
void itemNotFound(std::string_view source) { raise(adErrItemNotFound, kTextItemNotFound, source); }
void objectClosed() { raise(adErrObjectClosed, kTextObjectClosed); }
void objectOpen() { raise(adErrObjectOpen, kTextObjectOpen); }
void illegalOperation() { raise(adErrIllegalOperation, kTextIllegalOperation); }
// The code and text here are ADO's for a recordset that does not support updating.
void readOnly() { raise(adErrFeatureNotAvailable, kTextFeatureNotAvailable); }
void errorsOccurred(std::string_view source) { raise(DB_E_ERRORSOCCURRED, kTextErrorsOccurred, source); }
void rowDeleted() { raise(DB_E_DELETEDROW, kTextRowDeleted); }

void badFormat(std::string_view detail)
{
    throw ERecordsetFormatError("Recordset data is truncated or corrupt: " + std::string(detail),
                                adErrInvalidPersistedData, "ADODB.Recordset");
}

void tooLarge(std::string_view detail)
{
    throw ERecordsetFormatError("Recordset data is too large to open: " + std::string(detail),
                                adErrInvalidPersistedData, "ADODB.Recordset");
}

} // namespace kv::recordset_errors
