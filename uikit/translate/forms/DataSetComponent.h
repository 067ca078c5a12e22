#pragma once
// A dataset as a component of a window: a QObject child of the window that holds one TDataSet, so
// that walks over the window's components (the form translation) find the dataset and its fields.
// The dataset itself knows nothing of Qt.

#include <QObject>

#include <memory>

namespace kv {
class TDataSet;   // (declared only: the dataset headers are beyond what moc parses)
}

namespace kv::uikit {

class DataSetComponent : public QObject {
    Q_OBJECT
public:
    // Holds a dataset that lives at least as long as this component.
    DataSetComponent(TDataSet& dataSet, QObject* owner);
    // Owns the dataset: it goes away with this component.
    DataSetComponent(std::unique_ptr<TDataSet> dataSet, QObject* owner);
    ~DataSetComponent() override;

    TDataSet& dataSet() const noexcept { return *dataSet_; }

private:
    std::unique_ptr<TDataSet> owned_;
    TDataSet* dataSet_;
};

} // namespace kv::uikit
