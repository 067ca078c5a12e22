// The hex recordset text and whole-recordset copies. Both go through the recordset's own persisted
// bytes in memory: the temporary file that a file-based persistence layer would need is not needed
// here, so nothing of the recordset ever lands on disk.
#include "platform/db/TKvDB.h"

#include "platform/db/HexText.h"
#include "runtime/data/RecordsetErrors.h"

namespace kv {

std::string TTalvoRecordset::RecordsetToHexText(const Variant& v)
{
    const RecordsetRef rs = VarToRecordsetRef(v);
    return rs ? RecordsetToHexText(*rs) : std::string();
}

std::string TTalvoRecordset::RecordsetToHexText(const Recordset& rs)
{
    return TextToHex(rs.SaveToBytes());
}

RecordsetRef TTalvoRecordset::HexTextToRecordset(std::string_view hexText)
{
    if (hexText.empty()) return nullptr;
    const HexDecoding decoded = DecodeHexStrict(hexText);
    if (!decoded.ok()) {
        recordset_errors::badFormat(hexText.size() % 2 != 0 && decoded.badOffset == hexText.size() - 1
                                        ? "the hex recordset text has an odd number of digits"
                                        : "the hex recordset text has a character that is no hexadecimal digit at offset " +
                                              std::to_string(decoded.badOffset));
    }
    RecordsetRef rs = Recordset::FromBytes(decoded.bytes);
    rs->setCursorType(adOpenStatic);
    rs->setLockType(adLockBatchOptimistic);
    return rs;
}

bool TTalvoRecordset::IsHexRecordsetText(std::string_view text) noexcept
{
    constexpr std::size_t kSignatureDigits = 8;
    if (text.size() < kSignatureDigits || text.size() % 2 != 0) return false;
    const HexDecoding signature = DecodeHexStrict(text.substr(0, kSignatureDigits));
    return signature.ok() && Recordset::IsPersistedData(signature.bytes);
}

RecordsetRef TTalvoRecordset::CloneRecordset(const Recordset& rs)
{
    RecordsetRef copy = Recordset::FromBytes(rs.SaveToBytes());
    copy->setCursorType(adOpenKeyset);
    copy->setLockType(adLockBatchOptimistic);
    return copy;
}

RecordsetRef TTalvoRecordset::CloneRecordsetStructure(const Recordset& rs)
{
    // Only the definitions are needed, so they are copied directly instead of copying every row and
    // deleting it again; chapter children exist per row, so an empty copy has none either way.
    RecordsetRef copy = Recordset::Create();
    for (int i = 0; i < rs.Fields().Count(); ++i) copy->Fields().Append(rs.Fields().Item(i).Definition());
    copy->Properties() = rs.Properties();
    copy->setCursorType(adOpenKeyset);
    copy->setLockType(adLockBatchOptimistic);
    copy->Open();
    return copy;
}

} // namespace kv
