// The ADO data types the recordset knows, with the variant type their values take.
#include "runtime/data/Field.h"

#include <array>

namespace kv {

namespace {
// type, name, variant type, fixed size, text, binary, long
constexpr std::array<DataTypeInfo, 40> kTypes{{
    {adEmpty, "adEmpty", VT_EMPTY, 0, false, false, false},
    {adSmallInt, "adSmallInt", VT_I2, 2, false, false, false},
    {adInteger, "adInteger", VT_I4, 4, false, false, false},
    {adSingle, "adSingle", VT_R4, 4, false, false, false},
    {adDouble, "adDouble", VT_R8, 8, false, false, false},
    {adCurrency, "adCurrency", VT_CY, 8, false, false, false},
    {adDate, "adDate", VT_DATE, 8, false, false, false},
    {adBSTR, "adBSTR", VT_BSTR, 0, true, false, false},
    {adIDispatch, "adIDispatch", VT_DISPATCH, 8, false, false, false},
    {adError, "adError", VT_ERROR, 4, false, false, false},
    {adBoolean, "adBoolean", VT_BOOL, 2, false, false, false},
    {adVariant, "adVariant", VT_EMPTY, 16, false, false, false},
    {adIUnknown, "adIUnknown", VT_UNKNOWN, 8, false, false, false},
    {adDecimal, "adDecimal", VT_DECIMAL, 16, false, false, false},
    {adTinyInt, "adTinyInt", VT_I1, 1, false, false, false},
    {adUnsignedTinyInt, "adUnsignedTinyInt", VT_UI1, 1, false, false, false},
    {adUnsignedSmallInt, "adUnsignedSmallInt", VT_UI2, 2, false, false, false},
    {adUnsignedInt, "adUnsignedInt", VT_UI4, 4, false, false, false},
    {adBigInt, "adBigInt", VT_I8, 8, false, false, false},
    {adUnsignedBigInt, "adUnsignedBigInt", VT_UI8, 8, false, false, false},
    {adFileTime, "adFileTime", VT_DATE, 8, false, false, false},
    {adGUID, "adGUID", VT_BSTR, 16, false, false, false},
    {adBinary, "adBinary", VT_ARRAY | VT_UI1, 0, false, true, false},
    {adChar, "adChar", VT_BSTR, 0, true, false, false},
    {adWChar, "adWChar", VT_BSTR, 0, true, false, false},
    {adNumeric, "adNumeric", VT_DECIMAL, 19, false, false, false},
    {adUserDefined, "adUserDefined", VT_EMPTY, 0, false, false, false},
    {adDBDate, "adDBDate", VT_DATE, 6, false, false, false},
    {adDBTime, "adDBTime", VT_DATE, 6, false, false, false},
    {adDBTimeStamp, "adDBTimeStamp", VT_DATE, 16, false, false, false},
    {adChapter, "adChapter", VT_DISPATCH, 4, false, false, false},
    {adDBFileTime, "adDBFileTime", VT_DATE, 8, false, false, false},
    {adPropVariant, "adPropVariant", VT_EMPTY, 16, false, false, false},
    {adVarNumeric, "adVarNumeric", VT_DECIMAL, 0, false, false, false},
    {adVarChar, "adVarChar", VT_BSTR, 0, true, false, false},
    {adLongVarChar, "adLongVarChar", VT_BSTR, 0, true, false, true},
    {adVarWChar, "adVarWChar", VT_BSTR, 0, true, false, false},
    {adLongVarWChar, "adLongVarWChar", VT_BSTR, 0, true, false, true},
    {adVarBinary, "adVarBinary", VT_ARRAY | VT_UI1, 0, false, true, false},
    {adLongVarBinary, "adLongVarBinary", VT_ARRAY | VT_UI1, 0, false, true, true},
}};
} // namespace

// Looks up the table entry for an ADO type code in a 256-entry pointer array indexed directly by
// code. The array is built once, on the first call, as a function-local static. Codes outside
// 0..255, such as -1 or 300, return null without touching the array; any code in range with no
// entry returns null as well.
const DataTypeInfo* dataTypeInfo(int type) noexcept
{
    // Every value read or assigned asks for its field's type: an index by code, built once.
    static const auto byCode = [] {
        // Value-initialised, so every code the table does not list (1, 15 or 199, for example)
        // stays null.
        std::array<const DataTypeInfo*, 256> index{};
        for (const auto& info : kTypes)
            if (info.type != adEmpty && info.type != adUserDefined) index[static_cast<std::size_t>(info.type)] = &info;
        return index;
    }();
    if (type < 0 || type >= static_cast<int>(byCode.size())) return nullptr;
    // Example: 202 returns the adVarWChar entry, whose variant type is VT_BSTR, whose text flag is
    // set and whose fixed size is 0, so Append keeps the caller's size.
    return byCode[static_cast<std::size_t>(type)];
}

} // namespace kv
