#pragma once
// TDataSource: the holder between one dataset and the data links of the views that show it (a grid
// model, an edit box). It passes the dataset's data events on to every link and raises its own
// OnStateChange / OnDataChange / OnUpdateData. A source, its dataset and its links unhook each
// other when any of them is destroyed.

#include "runtime/dataset/DataSetTypes.h"

#include <functional>
#include <vector>

namespace kv {

class TDataLink;

class TDataSource {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet) { setDataSet(dataSet); }
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const noexcept { return dataSet_; }
    void setDataSet(TDataSet* dataSet);
    // The dataset's state; dsInactive without a dataset.
    TDataSetState State() const noexcept;

    std::function<void(TDataSource&)> OnStateChange;
    std::function<void(TDataSource&, TField* field)> OnDataChange;   // field: nullptr for the record
    std::function<void(TDataSource&)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void dataEvent(TDataEvent event, const void* info);
    void datasetGone();
    void notifyLinks(TDataEvent event, const void* info);

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
};

} // namespace kv
