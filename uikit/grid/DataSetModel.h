#pragma once
// DataSetModel: the table model a data grid shows a dataset through. It hears the dataset through a
// data link of its own, bound to a TDataSource: the columns are the dataset's visible fields (titled
// by DisplayLabel), the rows its records (plus the record being inserted, shown last, where the
// dataset puts it on Post). A cell is read by pointing the link's buffer window at its row, so only
// the rows a view asks for are read, and each row's calculated fields are computed once until the
// records change; nothing is copied out of the recordset.
//
// Editing goes through the dataset: setData moves to the row (posting a pending edit elsewhere, as
// leaving a row does), puts the dataset into edit mode and assigns the field's edit text. Post is
// left to the dataset's own flow (leaving the row, or the grid's Enter). A refused text changes
// nothing, answers false and is told to ErrorHandler; no exception leaves a model call.
//
// Dataset notifications become the model's signals: a changed record repaints its row, a changed
// shape (rows or columns) resets the model, other whole-dataset changes repaint every cell, and a
// move of the current record raises currentRowChanged so the view can follow it.

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {
class TDataSource;
class TDataSet;
class TField;
}

namespace kv::uikit {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(TDataSource* source = nullptr, QObject* parent = nullptr);
    ~DataSetModel() override;

    TDataSource* dataSource() const noexcept;
    void setDataSource(TDataSource* source);
    TDataSet* dataSet() const noexcept;

    // The field shown in a column; nullptr outside the columns.
    TField* fieldAt(int column) const noexcept;
    // The row of the dataset's current record; -1 when there is none.
    int currentRow() const;

    // Receives the message of an edit the dataset refused (the grid shows it).
    std::function<void(const std::string& message)> ErrorHandler;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The dataset's current record is now at `row` (-1: none).
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;

    // The shape the view was last told about.
    struct Shape {
        std::vector<TField*> columns;
        int rows = 0;
        bool operator==(const Shape&) const = default;
    };

    Shape currentShape() const;
    void reset();
    void datasetChanged();
    void recordChanged(TField* field);
    void followCurrentRow();
    // Reads one cell's text with the link's window pointed at its row; nullopt when the row is gone.
    std::optional<std::string> cellText(int row, TField& field, bool displayText) const;
    bool isInsertRow(int row) const;
    bool editCell(int row, TField& field, const std::string& text);
    void reportError(const std::string& message) const;

    std::unique_ptr<Link> link_;
    Shape shape_;
    int lastCurrentRow_ = -1;
};

} // namespace kv::uikit
