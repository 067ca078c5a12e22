#pragma once
// The data link a DataSetModel hears its dataset through (private to the grid folder).

#include "uikit/grid/DataSetModel.h"

#include "runtime/dataset/DataLink.h"
#include "runtime/dataset/DataSet.h"

#include <algorithm>

namespace kv::uikit {

// The link spans every record of the dataset: rows are still read one by one, only when a cell
// asks for them, and a span this wide never has to move the current record to reach a row the
// view paints (a Qt view scrolls without moving its current index).
class DataSetModel::Link : public TDataLink {
public:
    explicit Link(DataSetModel& model) : model_(model) {}

    void spanDataSet()
    {
        TDataSet* dataSet = DataSet();
        setBufferCount(Active() && dataSet ? std::max(1, dataSet->RecordCount()) : 1);
    }

protected:
    void ActiveChanged() override
    {
        spanDataSet();
        model_.reset();
    }
    void LayoutChanged() override
    {
        spanDataSet();
        model_.reset();
    }
    void DataSetChanged() override
    {
        spanDataSet();
        model_.datasetChanged();
    }
    // Entering or leaving the insert state adds or removes the row of the new record.
    void EditingChanged() override
    {
        if (model_.currentShape() != model_.shape_) model_.reset();
    }
    void DataSetScrolled(int /*distance*/) override { model_.followCurrentRow(); }
    void RecordChanged(TField* field) override { model_.recordChanged(field); }

private:
    DataSetModel& model_;
};

} // namespace kv::uikit
