// Activation, nested datasets and the searches of the client dataset base.

#include "platform/dataset/TCustomClientDatasetBR.h"

#include "platform/dataset/ClientMasterLink.h"

#include "runtime/dataset/DataSetErrors.h"

#include <algorithm>
#include <utility>

namespace kv {

namespace {

bool isNoKey(const Variant& key)
{
    return key.isEmpty() || key.isNull();
}

} // namespace

TCustomClientDatasetBR::TCustomClientDatasetBR() = default;

TCustomClientDatasetBR::~TCustomClientDatasetBR()
{
    // Neither side may keep a pointer to a dataset that is gone.
    if (master_) {
        master_->unregisterNested(this);
        std::erase(master_->detached_, this);
    }
    for (auto* detail : nested_) {
        detail->dataSetField_ = nullptr;
        detail->master_ = nullptr;
    }
    for (auto* detail : detached_) detail->master_ = nullptr;
}

// ---- Activation ---------------------------------------------------------------------------------

void TCustomClientDatasetBR::DoBeforeOpen()
{
    checkFieldTypes();
    BeforeActivate();
    opening_ = true;
    TDataSet::DoBeforeOpen();
}

void TCustomClientDatasetBR::DoAfterOpen()
{
    try {
        AfterActivate();
    } catch (...) {
        opening_ = false;
        throw;
    }
    opening_ = false;
    followMaster();
    TDataSet::DoAfterOpen();
}

// Closing the master would leave its details on chapters of a recordset it no longer shows (and on
// fields it is about to drop): they are detached now and bound again by the next open.
void TCustomClientDatasetBR::DoBeforeClose()
{
    TDataSet::DoBeforeClose();
    BeforeActivate();
    // The master link's filter goes with the link; the next open sets it again.
    if (filteredByMaster_) {
        filteredByMaster_ = false;
        if (Recordset()->State() == adStateOpen) Recordset()->setFilter(adFilterNone);
    }
}

void TCustomClientDatasetBR::BeforeActivate()
{
    const auto details = nested_;
    for (auto* detail : details) {
        detail->setDataSetField(nullptr);
        if (std::find(detached_.begin(), detached_.end(), detail) == detached_.end()) detached_.push_back(detail);
    }
    nestedDetached_ = !detached_.empty();
}

void TCustomClientDatasetBR::AfterActivate()
{
    const auto details = std::exchange(detached_, {});
    nestedDetached_ = false;
    for (auto* detail : details) {
        if (TField* field = FindField(detail->lastDataSetFieldName_)) detail->setDataSetField(field);
    }
}

// ---- Nested datasets ----------------------------------------------------------------------------

void TCustomClientDatasetBR::setDataSetField(TField* field)
{
    if (field == dataSetField_) return;
    auto* master = field ? dynamic_cast<TCustomClientDatasetBR*>(field->DataSet()) : nullptr;
    if (field && (!master || field->DataType() != ftDataSet || master == this))
        DatabaseErrorFmt(dataset_text::NotDataField, {field->FieldName()}, this);
    Close();
    if (dataSetField_ && master_) master_->unregisterNested(this);
    dataSetField_ = field;
    if (!field) return;
    if (master_ && master_ != master) std::erase(master_->detached_, this);
    master_ = master;
    lastDataSetFieldName_ = field->FieldName();
    master->registerNested(this);
    rebindToChapter();
}

// Shows the chapter of the master's current row; a row without one (a new row, an empty master)
// leaves the detail closed.
void TCustomClientDatasetBR::rebindToChapter()
{
    if (!dataSetField_ || !master_->Active() || master_->State() == dsOpening) return;
    const RecordsetRef chapter = master_->IsEmpty() ? nullptr : VarToRecordsetRef(dataSetField_->AsVariant());
    if (Active() && chapter == Recordset()) return;
    Close();
    if (!chapter) return;
    setRecordset(chapter);
    Open();
}

// The details follow the master's current row: after a move, and after a post or cancel that may
// leave another row (or the same row's new chapter) current.
void TCustomClientDatasetBR::DoAfterScroll()
{
    rebindNested();
    TDataSet::DoAfterScroll();
}

void TCustomClientDatasetBR::DoAfterPost()
{
    rebindNested();
    TDataSet::DoAfterPost();
}

void TCustomClientDatasetBR::DoAfterCancel()
{
    rebindNested();
    TDataSet::DoAfterCancel();
}

void TCustomClientDatasetBR::rebindNested()
{
    const auto details = nested_;
    for (auto* detail : details) detail->rebindToChapter();
}

void TCustomClientDatasetBR::registerNested(TCustomClientDatasetBR* detail)
{
    if (std::find(nested_.begin(), nested_.end(), detail) == nested_.end()) nested_.push_back(detail);
}

void TCustomClientDatasetBR::unregisterNested(TCustomClientDatasetBR* detail)
{
    std::erase(nested_, detail);
}

// ---- Counting and searching ---------------------------------------------------------------------

int TCustomClientDatasetBR::RecordCount() const
{
    if (dataSetField_ && master_->State() == dsInsert) return 0;
    return TDataSet::RecordCount();
}

bool TCustomClientDatasetBR::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options)
{
    if (dataSetField_ && master_->State() == dsInsert) return false;
    if (isNoKey(keyValues)) return false;
    try {
        return TDataSet::Locate(keyFields, keyValues, options);
    } catch (const Exception&) {
        return false;
    }
}

Variant TCustomClientDatasetBR::Lookup(std::string_view keyFields, const Variant& keyValues,
                                       std::string_view resultFields)
{
    if (isNoKey(keyValues)) return Variant();
    try {
        return TDataSet::Lookup(keyFields, keyValues, resultFields);
    } catch (const Exception&) {
        return Variant();
    }
}

} // namespace kv
