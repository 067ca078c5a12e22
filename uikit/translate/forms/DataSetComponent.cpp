/*
 * Wraps a dataset as a QObject child of its owner, named after the dataset so component walks can
 * name it. One constructor borrows the dataset and the other owns it.
 */
#include "uikit/translate/forms/DataSetComponent.h"

#include "runtime/dataset/DataSet.h"

#include <QString>

namespace kv::uikit {

DataSetComponent::DataSetComponent(TDataSet& dataSet, QObject* owner)
    : QObject(owner), dataSet_(&dataSet)
{
    setObjectName(QString::fromStdString(dataSet.Name()));
}

// dataSet_ is read from owned_ after the move. This works because owned_ is declared before
// dataSet_, so it is initialised first.
DataSetComponent::DataSetComponent(std::unique_ptr<TDataSet> dataSet, QObject* owner)
    : QObject(owner), owned_(std::move(dataSet)), dataSet_(owned_.get())
{
    setObjectName(QString::fromStdString(dataSet_->Name()));
}

DataSetComponent::~DataSetComponent() = default;

} // namespace kv::uikit
