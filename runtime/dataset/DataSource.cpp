/*
 * Keeps a data source in step with its dataset and passes dataset events on to its links.
 * setDataSet and the destructor keep the dataset's list of sources current. dataEvent raises
 * OnStateChange first, then tells every link, then raises OnDataChange or OnUpdateData by event
 * kind. Each walk over the links runs over a copy of the list, because a link can unhook itself
 * while it is being told.
 */
#include "runtime/dataset/DataSource.h"

#include "runtime/dataset/DataLink.h"
#include "runtime/dataset/DataSet.h"

#include <algorithm>

namespace kv {

TDataSource::~TDataSource()
{
    if (dataSet_) dataSet_->detachSource(this);
    // The loop runs over a copy because a link that unhooks itself in sourceGone would otherwise
    // change links_ while it is being walked.
    const auto links = links_;
    for (TDataLink* link : links) link->sourceGone();
}

void TDataSource::setDataSet(TDataSet* dataSet)
{
    // Setting the same dataset again returns here, so the links get no deUpdateState and
    // OnStateChange is not raised.
    if (dataSet == dataSet_) return;
    if (dataSet_) dataSet_->detachSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->attachSource(this);
    // The links see the new state before the source's own OnStateChange handler runs.
    notifyLinks(deUpdateState, nullptr);
    if (OnStateChange) OnStateChange(*this);
}

TDataSetState TDataSource::State() const noexcept { return dataSet_ ? dataSet_->State() : dsInactive; }

void TDataSource::datasetGone()
{
    dataSet_ = nullptr;
    // OnStateChange is not raised here, unlike in setDataSet; only the links are told.
    notifyLinks(deUpdateState, nullptr);
}

void TDataSource::dataEvent(TDataEvent event, const void* info)
{
    if (event == deUpdateState && OnStateChange) OnStateChange(*this);
    notifyLinks(event, info);
    switch (event) {
    case deFieldChange:
        // For deFieldChange, info carries the changed field. The other data-change events pass
        // nullptr, which means the whole record.
        if (OnDataChange) OnDataChange(*this, static_cast<TField*>(const_cast<void*>(info)));
        break;
    case deRecordChange: case deDataSetChange: case deDataSetScroll: case deLayoutChange:
        if (OnDataChange) OnDataChange(*this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(*this);
        break;
    default:
        break;
    }
}

// A link that detaches itself while being told is not told afterwards.
void TDataSource::notifyLinks(TDataEvent event, const void* info)
{
    const auto links = links_;
    for (TDataLink* link : links) {
        // Each link is looked up in the live list before it is told, so a link removed by an
        // earlier link's handler is skipped.
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->dataEvent(event, info);
    }
}

} // namespace kv
