/*
 * Maps ADO column types to field types and builds the field object for a field type, so the two
 * together turn a column's type into a field. Types without a class of their own get either a text
 * field that keeps that type or a variant field.
 */
#include "runtime/data/AdoEnums.h"
#include "runtime/dataset/FieldKinds.h"

namespace kv {

TFieldType fieldTypeOfColumn(int adoType) noexcept
{
    // Several ADO types share one field type; currency columns become ftBCD, stored exactly as
    // VT_CY, not ftCurrency, which stores a double.
    switch (adoType) {
    case adSmallInt: case adTinyInt: return ftSmallint;
    case adInteger: case adError: case adUnsignedInt: return ftInteger;
    case adSingle: case adDouble: return ftFloat;
    case adCurrency: return ftBCD;
    case adDate: case adDBDate: return ftDate;
    case adBSTR: case adWChar: case adVarWChar: return ftWideString;
    case adIDispatch: return ftIDispatch;
    case adBoolean: return ftBoolean;
    case adVariant: case adPropVariant: return ftVariant;
    case adIUnknown: return ftInterface;
    case adDecimal: case adNumeric: case adVarNumeric: return ftFMTBcd;
    case adUnsignedTinyInt: case adUnsignedSmallInt: return ftWord;
    case adBigInt: case adUnsignedBigInt: return ftLargeint;
    case adFileTime: case adDBTimeStamp: case adDBFileTime: return ftDateTime;
    case adGUID: return ftGuid;
    case adBinary: return ftBytes;
    case adChar: case adVarChar: return ftString;
    case adDBTime: return ftTime;
    case adChapter: return ftDataSet;
    case adLongVarChar: case adLongVarWChar: return ftMemo;
    case adVarBinary: return ftVarBytes;
    case adLongVarBinary: return ftBlob;
    // Any other code gives ftUnknown.
    default: return ftUnknown;
    }
}

namespace {

// Text kinds that have no class of their own are text fields of their type.
class TTypedStringField : public TStringField {
public:
    // Only this constructor is added: it reaches TStringField's protected constructor, so the
    // field keeps the requested DataType.
    explicit TTypedStringField(TFieldType type) : TStringField(type) {}
};

} // namespace

std::unique_ptr<TField> CreateField(TFieldType type)
{
    switch (type) {
    case ftString: return std::make_unique<TStringField>();
    case ftWideString: return std::make_unique<TWideStringField>();
    // These kinds behave as TStringField, cutting text to Size, but report their own type.
    case ftFixedChar: case ftMemo: case ftFmtMemo: case ftGuid: return std::make_unique<TTypedStringField>(type);
    case ftSmallint: return std::make_unique<TSmallintField>();
    case ftInteger: return std::make_unique<TIntegerField>();
    case ftWord: return std::make_unique<TWordField>();
    case ftAutoInc: return std::make_unique<TAutoIncField>();
    case ftLargeint: return std::make_unique<TLargeintField>();
    case ftFloat: return std::make_unique<TFloatField>();
    case ftCurrency: return std::make_unique<TCurrencyField>();
    case ftBCD: return std::make_unique<TBCDField>();
    case ftFMTBcd: return std::make_unique<TFMTBCDField>();
    case ftBoolean: return std::make_unique<TBooleanField>();
    case ftDate: return std::make_unique<TDateField>();
    case ftTime: return std::make_unique<TTimeField>();
    case ftDateTime: case ftTimeStamp: return std::make_unique<TDateTimeField>();
    // Every other type, including ftVariant, ftBytes, ftBlob, ftDataSet and ftUnknown, gets a
    // TVariantField of that type, which keeps values as given.
    default: return std::make_unique<TVariantField>(type);
    }
}

} // namespace kv
