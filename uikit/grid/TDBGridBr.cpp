// The grid's properties, its columns, the current record, the title click with its sort, and the
// delete of rows. Keys live in TDBGridBrKeys.cpp, the titles and the indicator in GridHeaders.cpp.

#include "uikit/grid/TDBGridBr.h"

#include "uikit/grid/GridExceptions.h"
#include "uikit/grid/GridHeaders.h"
#include "uikit/grid/TDBGridInplaceEditBR.h"

#include "platform/dataset/TClientDatasetBR.h"
#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/DataSource.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QStyledItemDelegate>

#include <algorithm>

namespace kv::uikit {

// Creates the grid's own editor and keeps Qt's delegate from handling the editor's keys: the
// editor hands them to the grid, which decides as the data grid does.
class TDBGridBr::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TDBGridBr& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new TDBGridInplaceEditBR(grid_, index.column(), parent);
        editor_ = editor;
        return editor;
    }
    void setEditorData(QWidget* widget, const QModelIndex& index) const override
    {
        auto* editor = static_cast<TDBGridInplaceEditBR*>(widget);
        editor->setText(index.data(Qt::EditRole).toString());
        editor->setModified(false);
        editor->selectAll();
        editor->UpdateContents();
    }
    void setModelData(QWidget* widget, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<TDBGridInplaceEditBR*>(widget)->text());
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }
    TDBGridInplaceEditBR* editor() const { return editor_; }

protected:
    // Keys reach the editor itself; leaving the editor for another window commits, as Qt does,
    // unless the focus went to the editor's own drop-down list.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) return false;
        if (event->type() == QEvent::FocusOut && editor_ && editor_->ListVisible()) return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TDBGridBr& grid_;
    mutable QPointer<TDBGridInplaceEditBR> editor_;
};

TDBGridBr::TDBGridBr(QWidget* parent)
    : QTableView(parent), model_(std::make_unique<DataSetModel>())
{
    titles_ = new GridTitleHeader(*this);
    indicator_ = new GridIndicatorHeader(*this);
    setHorizontalHeader(titles_);
    setVerticalHeader(indicator_);
    setItemDelegate(new Delegate(*this));
    setModel(model_.get());
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    unOrderTitleColor_ = palette().color(QPalette::Button);   // the button face
    model_->ErrorHandler = [this](const std::string& message) {
        HandleGridException(this, std::make_exception_ptr(Exception(message)));
    };
    connect(model_.get(), &DataSetModel::currentRowChanged, this, [this](int row) { followDataSet(row); });
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { rebuildColumns(); });
    connect(titles_, &QHeaderView::sectionClicked, this, [this](int column) {
        guardedGridCall(this, [&] { TitleClick(column); });
    });
    connect(titles_, &QHeaderView::sectionDoubleClicked, this, [this](int column) {
        if (column < FixedCols() || !OnDblClickTitle) return;
        guardedGridCall(this, [&] { OnDblClickTitle(this, GridColumnOf(column)); });
    });
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(old) && !inside(now)) guardedGridCall(this, [this] { focusLeftGrid(); });
    });
    applyOptions();
}

TDBGridBr::~TDBGridBr()
{
    // The application outlives the grid: its focus changes must not reach a half-destroyed grid.
    disconnect(focusWatch_);
    // The model goes first: it must not tell a half-destroyed view about its dataset.
    setModel(nullptr);
}

TDataSource* TDBGridBr::DataSource() const noexcept { return model_->dataSource(); }

void TDBGridBr::setDataSource(TDataSource* source)
{
    selectedRows_.clear();
    model_->setDataSource(source);
}

TDataSet* TDBGridBr::DataSet() const noexcept { return model_->dataSet(); }

int TDBGridBr::SelectedIndex() const
{
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    return ColumnCount() == 0 ? -1 : std::clamp(column, 0, ColumnCount() - 1);
}

void TDBGridBr::setSelectedIndex(int dataColumn)
{
    if (dataColumn < 0 || dataColumn >= ColumnCount()) return;
    const int row = std::max(model_->currentRow(), 0);
    if (model_->rowCount() == 0) return;
    following_ = true;
    setCurrentIndex(model_->index(row, dataColumn));
    following_ = false;
}

// ---- Options and properties ------------------------------------------------------------------------

void TDBGridBr::setOptions(TDBGridOptions options)
{
    options_ = options;
    applyOptions();
}

// The table view has one grid switch: lines show when either kind is on.
void TDBGridBr::applyOptions()
{
    horizontalHeader()->setVisible(options_ & dgTitles);
    verticalHeader()->setVisible(options_ & dgIndicator);
    setShowGrid(options_ & (dgColLines | dgRowLines));
    horizontalHeader()->setSectionResizeMode((options_ & dgColumnResize) ? QHeaderView::Interactive
                                                                        : QHeaderView::Fixed);
    setSelectionBehavior((options_ & dgRowSelect) ? SelectRows : SelectItems);
    if (!(options_ & dgMultiSelect)) ClearSelectedRows();
    viewport()->update();
}

void TDBGridBr::setReadOnly(bool value)
{
    readOnly_ = value;
    if (value) HideEditor();
}

void TDBGridBr::setTitleSort(bool value)
{
    titleSort_ = value;
    titles_->viewport()->update();
}

void TDBGridBr::setColSorted(int dataColumn)
{
    colSorted_ = dataColumn;
    titles_->viewport()->update();
}

void TDBGridBr::setSortedDesc(bool value)
{
    sortedDesc_ = value;
    titles_->viewport()->update();
}

int TDBGridBr::FixedCols() const { return fixedCols_; }

void TDBGridBr::setFixedCols(int value)
{
    value = std::max(value, 0);
    TDataSet* ds = DataSet();
    if (ds && ds->Active() && ColumnCount() > 0) {
        // Capped at the last column: one column at least stays scrollable.
        value = std::min(value, ColumnCount() - 1);
    }
    fixedCols_ = value;
    if (ds && ds->Active() && fixedCols_ > 0 && SelectedIndex() < FirstScrollableColumn())
        setSelectedIndex(FirstScrollableColumn());
    titles_->viewport()->update();
}

int TDBGridBr::FirstScrollableColumn() const { return fixedCols_; }

void TDBGridBr::setViewColHint(bool value)
{
    viewColHint_ = value;
    // The hint follows the mouse without a button held, which the viewport hears only when tracking.
    if (value) viewport()->setMouseTracking(true);
    if (!value) return;
    columnHints_ = hint_.split(QRegularExpression("\r\n|\r|\n"));
    viewport()->setToolTip({});
}

void TDBGridBr::setHint(const QString& hint)
{
    hint_ = hint;
    if (viewColHint_) setViewColHint(true);
    else setToolTip(hint);
}

QString TDBGridBr::ColumnHint(int dataColumn) const
{
    if (!viewColHint_ || dataColumn < 0 || dataColumn >= columnHints_.size()) return {};
    return columnHints_[dataColumn];
}

void TDBGridBr::setUnOrderTitleColor(const QColor& color)
{
    unOrderTitleColor_ = color;
    unOrderTitleColorAssigned_ = true;
    rebuildColumns();
}

// ---- Columns ---------------------------------------------------------------------------------------

bool TDBGridBr::isSortable(const TField& field) const
{
    switch (field.DataType()) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
        return false;
    default:
        return field.isDataField();
    }
}

// The columns follow the model's fields; what a column was given is kept under its field's name.
// Columns that cannot be sorted take UnOrderTitleColor as their title colour.
void TDBGridBr::rebuildColumns()
{
    std::vector<TColumnBr> columns;
    for (int i = 0; i < model_->columnCount(); ++i) {
        TField* field = model_->fieldAt(i);
        auto kept = std::find_if(columns_.begin(), columns_.end(),
                                 [&](const TColumnBr& c) { return c.FieldName == field->FieldName(); });
        TColumnBr column;
        if (kept != columns_.end()) column = *kept;
        else column.FieldName = field->FieldName();
        column.TitleColor = isSortable(*field) ? QColor() : unOrderTitleColor_;
        columns.push_back(std::move(column));
    }
    columns_ = std::move(columns);
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) selectedRows_.clear();
    else setFixedCols(fixedCols_);
    titles_->viewport()->update();
}

QString TDBGridBr::ColumnTitle(int dataColumn) const
{
    if (dataColumn < 0 || dataColumn >= ColumnCount()) return {};
    const TColumnBr& column = columns_[std::size_t(dataColumn)];
    if (!column.TitleCaption.isEmpty()) return column.TitleCaption;
    TField* field = FieldOf(dataColumn);
    return field ? QString::fromStdString(field->DisplayLabel()) : QString();
}

void TDBGridBr::setColumnTitle(int dataColumn, const QString& caption)
{
    Columns(dataColumn).TitleCaption = caption;
    titles_->viewport()->update();
}

// ---- The current record ----------------------------------------------------------------------------

void TDBGridBr::followDataSet(int row)
{
    if (row < 0 || row >= model_->rowCount()) {
        indicator_->viewport()->update();
        return;
    }
    following_ = true;
    const int column = std::max(SelectedIndex(), 0);
    setCurrentIndex(model_->index(row, column));
    scrollTo(currentIndex());
    following_ = false;
    indicator_->viewport()->update();
}

// A click or a view move to another row moves the dataset, as the data grid does (an edit in
// progress is posted first, a new record left untouched is dropped).
void TDBGridBr::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    indicator_->viewport()->update();
    if (following_ || !current.isValid()) return;
    const int from = model_->currentRow();
    if (current.row() == from) return;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    const bool moved = guardedGridCall(this, [&] {
        if (EditorShowing() && !CommitEditor()) throw Exception("");
        ds->CheckBrowseMode();
        if (current.row() < ds->RecordCount()) ds->setRecNo(current.row() + 1);
    });
    if (!moved) followDataSet(model_->currentRow());
}

void TDBGridBr::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    guardedGridCall(this, [this] { followDataSet(model_->currentRow()); });
}

// ---- Bookmarks ---------------------------------------------------------------------------------------

void TDBGridBr::ToggleCurrentRowSelected()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    const TBookmark bookmark = ds->GetBookmark();
    auto at = std::find(selectedRows_.begin(), selectedRows_.end(), bookmark);
    const bool select = at == selectedRows_.end();
    if (select) selectedRows_.push_back(bookmark);
    else selectedRows_.erase(at);
    const int row = model_->currentRow();
    if (row >= 0) {
        selectionModel()->select(model_->index(row, 0), (select ? QItemSelectionModel::Select
                                                                : QItemSelectionModel::Deselect) |
                                                            QItemSelectionModel::Rows);
    }
}

void TDBGridBr::ClearSelectedRows()
{
    selectedRows_.clear();
    if (selectionModel()) selectionModel()->clearSelection();
}

// ---- Delete ------------------------------------------------------------------------------------------

GridAnswer TDBGridBr::ask(GridMessageKind kind, std::string_view text, std::string_view caption)
{
    if (MessageBox) return MessageBox(this, kind, std::string(text), std::string(caption));
    const QString body = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QString title = caption.empty() ? QApplication::applicationDisplayName()
                                          : QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    if (kind == GridMessageKind::Information) {
        QMessageBox::information(this, title, body);
        return GridAnswer::Ok;
    }
    QMessageBox box(QMessageBox::Question, title, body, QMessageBox::Yes | QMessageBox::No, this);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::No ? GridAnswer::No : GridAnswer::Yes;
}

bool TDBGridBr::ConfirmDelete()
{
    if (!(options_ & dgConfirmDelete)) return true;
    const auto text = selectedRows_.size() < 2 ? grid_text::ConfirmOne : grid_text::ConfirmMany;
    return ask(GridMessageKind::Confirm, text, grid_text::ConfirmCaption) != GridAnswer::No;
}

namespace {

// Keeps the dataset's controls disabled for a scope, also when a step fails.
class ControlsDisabled {
public:
    explicit ControlsDisabled(TDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
    ~ControlsDisabled()
    {
        try {
            ds_.EnableControls();
        } catch (...) {
            // The views were told as much as the dataset could tell.
        }
    }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TDataSet& ds_;
};

} // namespace

// Bookmarked rows are deleted by bookmark, never by row number (rows move up as others go); a
// bookmark whose record is gone meanwhile is skipped.
void TDBGridBr::DeleteRows()
{
    TDataSet* ds = DataSet();
    if (!canDelete_ || readOnly_ || !ds || !ds->Active() || ds->IsEmpty() || !ds->CanModify()) return;
    if (!ConfirmDelete()) return;
    bool proceed = true;
    if (OnDeleteRows) OnDeleteRows(this, proceed);
    if (!proceed) return;
    HideEditor();
    if (selectedRows_.empty()) {
        ds->Delete();
        return;
    }
    const std::vector<TBookmark> rows = std::exchange(selectedRows_, {});
    selectionModel()->clearSelection();
    ControlsDisabled disabled(*ds);
    ds->CheckBrowseMode();
    for (const TBookmark& bookmark : rows) {
        if (!ds->BookmarkValid(bookmark)) continue;
        ds->GotoBookmark(bookmark);
        ds->Delete();
    }
}

void TDBGridBr::LookupDropDown(TDataSet& dataset, const std::string& fieldName)
{
    if (OnLookupDropDown) OnLookupDropDown(dataset, fieldName);
}

// ---- The cell editor ---------------------------------------------------------------------------------

TDBGridInplaceEditBR* TDBGridBr::InplaceEditor() const
{
    if (state() != EditingState) return nullptr;
    return static_cast<Delegate*>(itemDelegate())->editor();
}

bool TDBGridBr::CanEditModify() const
{
    TDataSet* ds = DataSet();
    TField* field = SelectedField();
    if (readOnly_ || !(options_ & dgEditing) || !ds || !ds->Active() || !field) return false;
    const int column = SelectedIndex();
    return !columns_[std::size_t(column)].ReadOnly && (model_->flags(currentIndex()) & Qt::ItemIsEditable);
}

bool TDBGridBr::ShowEditor()
{
    if (EditorShowing()) return true;
    if (readOnly_ || !(options_ & dgEditing) || !currentIndex().isValid()) return false;
    if (!(model_->flags(currentIndex()) & Qt::ItemIsEditable)) return false;
    if (!edit(currentIndex(), AllEditTriggers, nullptr) || !EditorShowing()) return false;
    InplaceEditor()->setFocus(Qt::OtherFocusReason);
    return true;
}

// The field refuses a text through the model's error hook; the editor then closes and the cell
// shows its value as it was.
bool TDBGridBr::CommitEditor()
{
    TDBGridInplaceEditBR* editor = InplaceEditor();
    if (!editor) return true;
    bool accepted = true;
    // A lookup cell's value was written by its list; only data fields take the typed text.
    TField* field = SelectedField();
    if (editor->isModified() && field && field->isDataField())
        accepted = model_->setData(currentIndex(), editor->text());
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return accepted;
}

void TDBGridBr::HideEditor()
{
    if (TDBGridInplaceEditBR* editor = InplaceEditor()) closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- Title click and sort ----------------------------------------------------------------------------

void TDBGridBr::TitleClick(int dataColumn)
{
    if (dataColumn < 0 || dataColumn >= ColumnCount()) return;
    if (titleSort_) {
        sortedDesc_ = !sortedDesc_;
        colSorted_ = dataColumn;
        titles_->viewport()->update();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool sorted = guardedGridCall(this, [&] { SortByColumn(dataColumn + 1, sortedDesc_); });
        QApplication::restoreOverrideCursor();
        (void)sorted;
    }
    setSelectedIndex(dataColumn);
    if (OnTitleClick) OnTitleClick(this, dataColumn);
}

// A client dataset sorts through its recordset (its SortBy keeps the current record current); other
// datasets have no sort here.
void TDBGridBr::SortByColumn(int columnNumber, bool descending)
{
    TDataSet* ds = DataSet();
    TField* field = FieldOf(columnNumber - 1);
    if (!ds || !ds->Active() || !field || !isSortable(*field)) return;
    auto* client = dynamic_cast<TClientDatasetBR*>(ds);
    if (!client) {
        ask(GridMessageKind::Information, grid_text::InvalidDataware, {});
        return;
    }
    HideEditor();
    ControlsDisabled disabled(*ds);
    client->SortBy(field->FieldName(), descending);
}

// ---- Mouse -------------------------------------------------------------------------------------------

void TDBGridBr::mousePressEvent(QMouseEvent* event)
{
    guardedGridCall(this, [&] {
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid() && at.column() < FixedCols() && (options_ & dgIndicator)) {
            // A press in a fixed data column acts as one on the indicator: the row, not the column.
            setFocus(Qt::MouseFocusReason);
            setCurrentIndex(model_->index(at.row(), std::max(SelectedIndex(), FirstScrollableColumn())));
            return;
        }
        QTableView::mousePressEvent(event);
        if (at.isValid() && (options_ & dgMultiSelect) && (event->modifiers() & Qt::ControlModifier) &&
            event->button() == Qt::LeftButton && model_->currentRow() == at.row())
            ToggleCurrentRowSelected();
    });
}

void TDBGridBr::mouseReleaseEvent(QMouseEvent* event)
{
    guardedGridCall(this, [&] {
        if (event->button() == Qt::RightButton) {
            const QModelIndex at = indexAt(event->position().toPoint());
            TDBGridInplaceEditBR* editor = InplaceEditor();
            const bool onEditor = editor && editor->geometry().contains(event->position().toPoint());
            if (at.isValid() && at.column() != SelectedIndex() && !onEditor) setSelectedIndex(at.column());
        }
        QTableView::mouseReleaseEvent(event);
    });
}

// Column hints: the hint follows the column under the mouse.
bool TDBGridBr::viewportEvent(QEvent* event)
{
    if (viewColHint_ && event->type() == QEvent::MouseMove) {
        const int column = columnAt(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        const QString hint = ColumnHint(column);
        if (viewport()->toolTip() != hint) viewport()->setToolTip(hint);
    }
    return QTableView::viewportEvent(event);
}

} // namespace kv::uikit
