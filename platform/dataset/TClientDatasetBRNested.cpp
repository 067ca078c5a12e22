// The client dataset as a master: a new row gets an empty chapter for each nested detail (so that
// a detail can take rows under a master row that is still being inserted), pending detail edits are
// saved before the master leaves its row, and the details follow the master's row quietly.

#include "platform/dataset/TClientDatasetBR.h"

#include "platform/dataset/TClientDatasetBRMask.h"
#include "platform/shape/ChapterShape.h"
#include "runtime/core/Exceptions.h"

#include <memory>
#include <vector>

namespace kv {

namespace ev = client_dataset_events;

// The chapter column is written at Post only to store a new row's chapter; it is no data.
bool TClientDatasetBR::CanWriteField(const TField& field) const
{
    if (field.DataType() == ftDataSet) return true;
    return TCustomClientDatasetBR::CanWriteField(field);
}

void TClientDatasetBR::DoOnNewRecord()
{
    giveNewRowItsChapters();
    TCustomClientDatasetBR::DoOnNewRecord();
}

// A new row of the recordset has no chapters: each chapter field takes an empty recordset shaped as
// the chapters of the other rows, kept in the edit buffer (details read it there) and stored by Post.
void TClientDatasetBR::giveNewRowItsChapters()
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField& field = Fields(i);
        if (field.DataType() != ftDataSet || !field.isDataField() || field.FieldNo() <= 0) continue;
        const RecordsetRef chapter = emptyChapterFor(field);
        if (!chapter) continue;
        const bool readOnly = field.ReadOnly();
        field.setReadOnly(false);
        try {
            field.setValue(Variant(ObjectRef(chapter)));
        } catch (...) {
            field.setReadOnly(readOnly);
            throw;
        }
        field.setReadOnly(readOnly);
    }
}

// The details bound to this chapter field, also while they are detached for an open.
std::vector<TCustomClientDatasetBR*> TClientDatasetBR::detailsOf(const TField& chapterField) const
{
    std::vector<TCustomClientDatasetBR*> details;
    for (auto* detail : NestedDataSets())
        if (detail->DataSetField() == &chapterField) details.push_back(detail);
    for (auto* detail : DetachedDataSets())
        if (detail->LastDataSetFieldName() == chapterField.FieldName()) details.push_back(detail);
    return details;
}

// The shape comes from the shaping command (the chapter column records it, also when no row came
// back), else from a detail's last recordset, else from the first row that has a chapter; nullptr
// when none is known (the new row then has no chapter, and its details stay closed).
RecordsetRef TClientDatasetBR::emptyChapterFor(const TField& chapterField) const
{
    if (RecordsetRef chapter = shape::EmptyChapterOf(Recordset()->Fields().Item(chapterField.FieldNo() - 1).Definition()))
        return chapter;
    RecordsetRef model;
    for (auto* detail : detailsOf(chapterField)) {
        if (detail->Recordset()) {
            model = detail->Recordset();
            break;
        }
    }
    if (!model && Recordset()->RecordCount() > 0) {
        const RecordsetRef rows = Recordset()->Clone();
        for (rows->MoveFirst(); !model && !rows->Eof(); rows->MoveNext())
            model = VarToRecordsetRef(rows->Value(chapterField.FieldNo() - 1));
    }
    if (!model) return nullptr;
    RecordsetRef chapter = Recordset::Create();
    for (int i = 0; i < model->Fields().Count(); ++i) chapter->Fields().Append(model->Fields().Item(i).Definition());
    chapter->Properties() = model->Properties();
    chapter->setCursorType(model->CursorType());
    chapter->setLockType(model->LockType());
    chapter->Open();
    return chapter;
}

// Before the master leaves its row, a detail edit is saved as the browse-mode check saves it; that
// marks this row modified, and the mark is saved before the move too.
void TClientDatasetBR::DoBeforeScroll()
{
    bool detailSaved = false;
    const auto details = NestedDataSets();
    for (auto* detail : details) {
        if (detail->Active() && (detail->State() == dsEdit || detail->State() == dsInsert)) {
            detail->CheckBrowseMode();
            detailSaved = true;
        }
    }
    if (detailSaved && (State() == dsEdit || State() == dsInsert)) CheckBrowseMode();
    TCustomClientDatasetBR::DoBeforeScroll();
}

void TClientDatasetBR::DoAfterScroll()
{
    followMasterRow();
    TCustomClientDatasetBR::DoAfterScroll();
}

// The details move to the chapter of the new row with only their calculated fields at work (no
// open, close or scroll events of their own), then each handles the scroll as usual.
void TClientDatasetBR::followMasterRow()
{
    const auto details = NestedDataSets();
    {
        std::vector<std::unique_ptr<ClientMaskScope>> quiet;
        for (auto* detail : details) quiet.push_back(std::make_unique<ClientMaskScope>(detail, ev::CalcFields));
        rebindNested();
    }
    for (auto* detail : details) {
        auto* client = dynamic_cast<TClientDatasetBR*>(detail);
        if (client && client->Active() && !client->IsEmpty()) client->DoAfterScroll();
    }
}

} // namespace kv
