// Reading and editing the model's cells. Every entry point here is called from Qt's handlers, so
// none lets an exception out: a row that cannot be read shows nothing, a refused edit answers false.

#include "uikit/grid/DataSetModelLink.h"

#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/FieldKinds.h"

namespace kv::uikit {

namespace {

// Points the link's window at a row for as long as it lives, then back at the current record.
class RowActivation {
public:
    RowActivation(TDataLink& link, int row) : link_(link), home_(link.ActiveRecord()) { link_.setActiveRecord(row); }
    ~RowActivation()
    {
        try {
            link_.setActiveRecord(home_);
        } catch (...) {
            // The home row is the current record, which the link reads without moving the window.
        }
    }
    RowActivation(const RowActivation&) = delete;
    RowActivation& operator=(const RowActivation&) = delete;

private:
    TDataLink& link_;
    int home_;
};

Qt::Alignment alignmentOf(const TField& field)
{
    const bool number = dynamic_cast<const TNumericField*>(&field) != nullptr;
    return Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft);
}

bool lookupKeysModifiable(const TField& field)
{
    if (field.FieldKind() != fkLookup || !field.DataSet() || field.KeyFields().empty()) return false;
    std::string_view names = field.KeyFields();
    while (!names.empty()) {
        const auto end = names.find(';');
        const std::string name(names.substr(0, end));
        names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
        if (name.empty()) continue;
        TField* key = field.DataSet()->FindField(name);
        if (!key || !key->CanModify()) return false;
    }
    return true;
}

} // namespace

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shape_.rows; }

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shape_.columns.size());
}

std::optional<std::string> DataSetModel::cellText(int row, TField& field, bool displayText) const
{
    try {
        // The record being inserted is the current one: read it as it is, from the edit buffer.
        if (isInsertRow(row)) return displayText ? field.DisplayText() : field.Text();
        RowActivation activation(*link_, row);
        return displayText ? field.DisplayText() : field.Text();
    } catch (...) {
        // The row is gone (its bookmark vanished, or the records changed unannounced).
        return std::nullopt;
    }
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    TField* field = index.isValid() && index.row() < shape_.rows ? fieldAt(index.column()) : nullptr;
    if (!field || !link_->Active()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (auto text = cellText(index.row(), *field, role == Qt::DisplayRole)) return QString::fromStdString(*text);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(*field));
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (TField* field = fieldAt(section)) return QString::fromStdString(field->DisplayLabel());
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    TField* field = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!field) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Calculated columns take no typing here; the dataset refuses the rest itself. A lookup column
    // is editable when its key fields are (a grid changes it through its list, never by text).
    // A nested dataset column opens for its button (its popup grid), never for text.
    if (field->isDataField() ? field->CanModify() || field->DataType() == ftDataSet : lookupKeysModifiable(*field))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= shape_.rows) return false;
    const TField& field = *fieldAt(index.column());
    if (!field.isDataField() || field.DataType() == ftDataSet) return false;
    return editCell(index.row(), *fieldAt(index.column()), value.toString().toStdString());
}

// Moves to the row as a grid does (a pending edit elsewhere is posted first), enters edit mode and
// assigns the text. A refused text leaves the value as it was; an edit this call started and that
// assigned nothing is cancelled again, so the dataset does not linger in edit mode.
bool DataSetModel::editCell(int row, TField& field, const std::string& text)
{
    TDataSet& dataSet = *link_->DataSet();
    bool startedEdit = false;
    try {
        if (!isInsertRow(row) && row != currentRow()) {
            dataSet.CheckBrowseMode();
            dataSet.setRecNo(row + 1);
        }
        startedEdit = dataSet.State() == dsBrowse;
        if (!link_->Edit()) return false;
        field.setText(text);
        return true;
    } catch (const std::exception& e) {
        reportError(e.what());
    } catch (...) {
        reportError("Error desconocido al modificar el registro");
    }
    try {
        if (startedEdit && dataSet.State() == dsEdit && !dataSet.Modified()) dataSet.Cancel();
    } catch (...) {
        // Cancel failed too: the dataset stays in edit mode with nothing assigned.
    }
    return false;
}

void DataSetModel::reportError(const std::string& message) const
{
    if (!ErrorHandler) return;
    try {
        ErrorHandler(message);
    } catch (...) {
        // A failing handler must not carry its exception into Qt.
    }
}

} // namespace kv::uikit
