#include "platform/result/TVarResult.h"

#include "platform/db/TKvDB.h"

namespace kv {

namespace {

// The type a merge leaves. An incoming 0 (no error) never changes the type, so a success merged into
// a failure cannot report the whole as a success; and a failure merged into a result that holds no
// error yet (0) gives the failure's type, where the smaller-code rule would keep the 0.
std::int32_t mergedType(std::int32_t current, std::int32_t incoming)
{
    if (incoming == 0) incoming = -1;
    if (current == 0 && incoming != -1) return incoming;
    return TVarResult::MergeErrorType(current, incoming);
}

// Appends a copy of the source's current row to the result's recordset (made with the source's
// structure when the result has none) and answers the bookmark of the appended row.
Variant appendErrorRow(Variant& errRecordset, Recordset& source)
{
    RecordsetRef own = VarToRecordsetRef(errRecordset);
    if (!own) {
        own = TTalvoRecordset::CloneRecordsetStructure(source);
        errRecordset = Variant(ObjectRef(own));
    }
    const bool deleted = (source.Status() & adRecDeleted) != 0;
    if (deleted) source.CancelBatch(adAffectCurrent);
    TTalvoRecordset::CopyRecord(source, *own);
    if (deleted) source.Delete();
    return own->Bookmark();
}

} // namespace

std::int32_t TVarResult::MergeErrorType(std::int32_t current, std::int32_t incoming)
{
    if (incoming == -1) return current;
    if (incoming == 80) return current == 16 ? current : 80;
    return incoming >= current ? current : incoming;
}

void TVarResult::Merge(const TVarResult* other, Recordset* recordset)
{
    if (!other) return;
    if (!stackErrors_) stackErrors_ = std::make_shared<ObjectList>();

    Variant bookmark;
    RecordsetRef held;
    Recordset* source = recordset;
    if (!source) {
        held = VarToRecordsetRef(other->ErrRecordset);
        source = held.get();
    }
    if (source) bookmark = appendErrorRow(ErrRecordset, *source);

    if (other->StackErrorCount() > 0) {
        // Copy first: the other result may be this one.
        std::vector<std::shared_ptr<TErrorItem>> copies;
        for (int i = 0; i < other->StackErrorCount(); ++i)
            copies.push_back(std::make_shared<TErrorItem>(other->StackError(i)));
        for (auto& copy : copies) {
            copy->MasterBookMark = bookmark;
            for (int i = 0; i < StackErrorCount(); ++i) {
                TErrorItem& item = StackError(i);
                if (item.MasterBookMark == bookmark && item.ErrorType > copy->ErrorType) item.ErrorType = copy->ErrorType;
            }
            ErrorType = mergedType(ErrorType, copy->ErrorType);
            AddStackError(std::move(copy));
        }
        return;
    }
    auto item = std::make_shared<TErrorItem>();
    item->ErrorCode = other->ErrorCode;
    item->ErrorType = other->ErrorType;
    item->HelpName = other->HelpName;
    item->HelpContext = other->HelpContext;
    item->Message = other->Message;
    item->NativeMessage = other->NativeMessage;
    item->MasterBookMark = bookmark;
    // The item's type is taken as it is, except that a success never replaces a failure.
    if (item->ErrorType != 0) ErrorType = item->ErrorType;
    AddStackError(std::move(item));
}

void TVarResult::MergeVResult(const Variant& vresult, Recordset* recordset)
{
    std::shared_ptr<TVarResult> other = VResultToVarResult(vresult);
    Merge(other.get(), recordset);
}

} // namespace kv
