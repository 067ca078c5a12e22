// The model's data link and how the dataset's notifications become the model's signals.

#include "uikit/grid/DataSetModel.h"

#include "uikit/grid/DataSetModelLink.h"

#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/DataSource.h"

#include <algorithm>

namespace kv::uikit {

DataSetModel::DataSetModel(TDataSource* source, QObject* parent)
    : QAbstractTableModel(parent), link_(std::make_unique<Link>(*this))
{
    setDataSource(source);
}

DataSetModel::~DataSetModel() = default;

TDataSource* DataSetModel::dataSource() const noexcept { return link_->DataSource(); }

TDataSet* DataSetModel::dataSet() const noexcept { return link_->DataSet(); }

// Another source may hold an open dataset as the old one did, which the link does not report.
void DataSetModel::setDataSource(TDataSource* source)
{
    link_->setDataSource(source);
    link_->spanDataSet();
    reset();
}

TField* DataSetModel::fieldAt(int column) const noexcept
{
    if (column < 0 || column >= int(shape_.columns.size())) return nullptr;
    return shape_.columns[std::size_t(column)];
}

int DataSetModel::currentRow() const
{
    TDataSet* dataSet = link_->DataSet();
    if (!link_->Active() || !dataSet) return -1;
    if (dataSet->State() == dsInsert) return dataSet->RecordCount();
    return dataSet->RecNo() - 1;
}

bool DataSetModel::isInsertRow(int row) const
{
    TDataSet* dataSet = link_->DataSet();
    return link_->Active() && dataSet && dataSet->State() == dsInsert && row == dataSet->RecordCount();
}

DataSetModel::Shape DataSetModel::currentShape() const
{
    Shape shape;
    TDataSet* dataSet = link_->DataSet();
    if (!link_->Active() || !dataSet) return shape;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        if (dataSet->Fields(i).Visible()) shape.columns.push_back(&dataSet->Fields(i));
    }
    shape.rows = dataSet->RecordCount() + (dataSet->State() == dsInsert ? 1 : 0);
    return shape;
}

// The link tells what already happened, so the reset brackets nothing: the view re-reads all.
void DataSetModel::reset()
{
    beginResetModel();
    shape_ = currentShape();
    endResetModel();
    // A reset view has no current index: tell it where the current record is, even if unchanged.
    lastCurrentRow_ = -2;
    followCurrentRow();
}

void DataSetModel::datasetChanged()
{
    if (currentShape() != shape_) {
        reset();
        return;
    }
    if (shape_.rows > 0 && !shape_.columns.empty())
        emit dataChanged(index(0, 0), index(shape_.rows - 1, int(shape_.columns.size()) - 1));
    followCurrentRow();
}

void DataSetModel::recordChanged(TField* field)
{
    if (currentShape() != shape_) {
        reset();
        return;
    }
    const int row = currentRow();
    if (row < 0 || row >= shape_.rows || shape_.columns.empty()) return;
    const auto shown = std::find(shape_.columns.begin(), shape_.columns.end(), field);
    // A whole-record change, or a hidden field that calculated columns may follow: the whole row.
    if (field == nullptr || shown == shape_.columns.end()) {
        emit dataChanged(index(row, 0), index(row, int(shape_.columns.size()) - 1));
    } else {
        const int column = int(shown - shape_.columns.begin());
        emit dataChanged(index(row, column), index(row, column));
    }
}

void DataSetModel::followCurrentRow()
{
    const int row = currentRow();
    if (row == lastCurrentRow_) return;
    lastCurrentRow_ = row;
    emit currentRowChanged(row);
}

} // namespace kv::uikit
