#pragma once
// TDBGridBr: the system's data grid, a table view over a dataset (through DataSetModel) with the
// data grid's keyboard (Insert, Down appending at the end, Esc, Tab, cancel on exit), insert and
// delete permissions, a confirmed delete of the current or the bookmarked rows, a sort marker in the
// titles (a title click sorts a client dataset through its recordset), fixed data columns, per-column
// hints, the numeric key filter (widths of the display format, the current decimal separator) with
// clipboard paste, a read-only pick-list mode and its own cell editor with pick and lookup lists.
//
// Columns are the dataset's visible fields; data column i is grid column i + 1 when the indicator is
// shown. No exception leaves a Qt handler: failures go to HandleGridException (GridExceptions.h),
// and a refused key or paste leaves the cell's text as it was.

#include "uikit/grid/DBGridTypes.h"
#include "uikit/grid/DataSetModel.h"

#ifndef Q_MOC_RUN   // moc cannot read the variant header
#include "runtime/dataset/DataSetTypes.h"
#endif

#include <QColor>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {
class TDataSource;
class TField;
}

namespace kv::uikit {

class TDBGridInplaceEditBR;
class GridTitleHeader;
class GridIndicatorHeader;

// What the grid keeps per data column beyond its field (kept by field name across re-opens).
struct TColumnBr {
    std::string FieldName;
    QStringList PickList;
    TColumnButtonStyle ButtonStyle = TColumnButtonStyle::cbsAuto;
    int DropDownRows = 7;
    bool ReadOnly = false;
    QColor TitleColor;   // invalid: the header's own colour
    QString TitleCaption;   // empty: the field's display label
};

class TDBGridBr : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridBr(QWidget* parent = nullptr);
    ~TDBGridBr() override;

    // ---- Data ----------------------------------------------------------------------------------
    TDataSource* DataSource() const noexcept;
    void setDataSource(TDataSource* source);
    TDataSet* DataSet() const noexcept;
    DataSetModel& Model() noexcept { return *model_; }
    int ColumnCount() const noexcept { return int(columns_.size()); }
    TColumnBr& Columns(int dataColumn) { return columns_.at(std::size_t(dataColumn)); }
    TField* FieldOf(int dataColumn) const noexcept { return model_->fieldAt(dataColumn); }
    // The title a column shows: its own caption, else its field's display label.
    QString ColumnTitle(int dataColumn) const;
    void setColumnTitle(int dataColumn, const QString& caption);
    // The selected data column and its field.
    int SelectedIndex() const;
    void setSelectedIndex(int dataColumn);
    TField* SelectedField() const { return FieldOf(SelectedIndex()); }

    // ---- Properties ----------------------------------------------------------------------------
    bool CanInsert() const noexcept { return canInsert_; }
    void setCanInsert(bool value) { canInsert_ = value; }
    bool CanDelete() const noexcept { return canDelete_; }
    void setCanDelete(bool value) { canDelete_ = value; }
    TDBGridOptions Options() const noexcept { return options_; }
    void setOptions(TDBGridOptions options);
    bool ReadOnly() const noexcept { return readOnly_; }
    void setReadOnly(bool value);
    bool ReadOnlyPickList() const noexcept { return readOnlyPickList_; }
    void setReadOnlyPickList(bool value) { readOnlyPickList_ = value; }
    bool TitleSort() const noexcept { return titleSort_; }
    void setTitleSort(bool value);
    int ColSorted() const noexcept { return colSorted_; }
    void setColSorted(int dataColumn);
    bool SortedDesc() const noexcept { return sortedDesc_; }
    void setSortedDesc(bool value);
    // Counted in data columns, without the indicator; kept while the dataset is closed.
    int FixedCols() const;
    void setFixedCols(int value);
    // The first data column Tab, Home and Left may reach.
    int FirstScrollableColumn() const;
    bool ViewColHint() const noexcept { return viewColHint_; }
    void setViewColHint(bool value);
    QString Hint() const { return hint_; }
    void setHint(const QString& hint);
    // The hint shown over a data column (empty when none); -1: the indicator or no column.
    QString ColumnHint(int dataColumn) const;
    QColor UnOrderTitleColor() const { return unOrderTitleColor_; }
    bool UnOrderTitleColorAssigned() const noexcept { return unOrderTitleColorAssigned_; }
    void setUnOrderTitleColor(const QColor& color);
    // The grid column of a data column (the indicator is grid column 0 when shown).
    int GridColumnOf(int dataColumn) const { return dataColumn + ((options_ & dgIndicator) ? 1 : 0); }

    // ---- Bookmarked (selected) rows --------------------------------------------------------------
    const std::vector<TBookmark>& SelectedRows() const noexcept { return selectedRows_; }
    // Adds or removes the current record's bookmark (with dgMultiSelect a Ctrl click does this).
    void ToggleCurrentRowSelected();
    void ClearSelectedRows();

    // ---- Events --------------------------------------------------------------------------------
    TNotifyEvent OnArrowDown, OnArrowUp;
    TNotifyEventContinue OnDeleteRows;
    TDblClickTitleEvent OnDblClickTitle;
    TDataSetNotifyEventBR OnLookupDropDown;
    std::function<void(QObject* sender, int dataColumn)> OnTitleClick;
    TNotifyEvent OnEditButtonClick;
    // Raised once per key before the grid's own handling; setting the key to 0 drops it.
    std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;

    // The message boxes the grid shows (confirmations, notices); the default uses QMessageBox.
    using MessageSeam = std::function<GridAnswer(QWidget* parent, GridMessageKind kind, const std::string& text,
                                                 const std::string& caption)>;
    MessageSeam MessageBox;

    // ---- Actions -------------------------------------------------------------------------------
    virtual void LookupDropDown(TDataSet& dataset, const std::string& fieldName);
    // The delete action of Delete and Ctrl+Delete.
    virtual void DeleteRows();
    bool ConfirmDelete();
    // Sorts by grid-independent column number (data column + 1).
    void SortByColumn(int columnNumber, bool descending);
    // The numeric filter for the selected field and the editor (or the cell) as it stands; raises
    // EKovexControl 165 for a paste with characters a number cannot hold.
    bool CheckNumericKey(char32_t key);
    // The title click as a user makes it (sorting when TitleSort is on).
    void TitleClick(int dataColumn);
    // The popup grid of a nested dataset column (the ellipsis button of such a cell): a grid of this
    // one on that nested dataset when there is one, else a new one in a tool window at the cell.
    // Every popup grid of this grid then takes its permissions, options and title colour.
    TDBGridBr* ShowNestedGrid(TField& field);

    // ---- For the cell editor -------------------------------------------------------------------
    TDBGridInplaceEditBR* InplaceEditor() const;
    bool EditorShowing() const { return InplaceEditor() != nullptr; }
    bool ShowEditor();
    // Hands the editor's text to the field (false when refused) and closes it.
    bool CommitEditor();
    void HideEditor();
    // The key-down and key-press steps of the grid, also run for keys the editor passes on. Answer
    // true when the key was consumed.
    bool GridKeyDown(QKeyEvent* event);
    bool GridKeyPress(const QString& text, Qt::KeyboardModifiers modifiers);
    // A key the editor passes on: the key-down steps, then the grid's standard keys.
    bool GridKey(QKeyEvent* event);
    bool CanEditModify() const;
    bool CanAppend() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class GridTitleHeader;
    friend class GridIndicatorHeader;
    class Delegate;

    void rebuildColumns();
    void applyOptions();
    void followDataSet(int row);
    bool standardKey(QKeyEvent* event);
    void moveRecords(int distance);
    void downKey();
    void upKey();
    void tabKey(bool forward);
    void escapeKey();
    void enterKey();
    void pasteClipboard();
    bool pickListLocked() const;
    bool isSortable(const TField& field) const;
    void focusLeftGrid();
    void shareSettings(TDBGridBr& nested) const;
    TDBGridBr* showOwnNestedGrid(TField& field);
    TDBGridBr* newNestedGrid(TField& field);
    GridAnswer ask(GridMessageKind kind, std::string_view text, std::string_view caption);

    std::unique_ptr<DataSetModel> model_;
    GridTitleHeader* titles_ = nullptr;
    GridIndicatorHeader* indicator_ = nullptr;
    std::vector<TColumnBr> columns_;
    std::vector<TBookmark> selectedRows_;
    bool canInsert_ = true;
    bool canDelete_ = true;
    TDBGridOptions options_ = kDefaultGridOptions;
    bool readOnly_ = false;
    bool readOnlyPickList_ = false;
    bool titleSort_ = false;
    int colSorted_ = -2;
    bool sortedDesc_ = false;
    int fixedCols_ = 0;
    bool viewColHint_ = false;
    QString hint_;
    QStringList columnHints_;
    QColor unOrderTitleColor_;
    bool unOrderTitleColorAssigned_ = false;
    bool following_ = false;
    bool forwarding_ = false;
    QMetaObject::Connection focusWatch_;
};

} // namespace kv::uikit
