// The popup grid of a nested dataset column: an existing grid of this one on that nested dataset
// is brought up; otherwise a new grid of the same kind floats in a small tool window at the cell.
// Either way every popup grid of this grid, shown or hidden, then takes its shared settings.

#include "uikit/grid/TDBGridBr.h"

#include "platform/dataset/TCustomClientDatasetBR.h"
#include "runtime/dataset/DataSource.h"

#include <QHeaderView>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::uikit {

namespace {

// The nested dataset the popup grid shows; made after the grid, so the grid goes first.
class NestedData : public QObject {
public:
    explicit NestedData(QObject* parent) : QObject(parent) {}
    TCustomClientDatasetBR dataset;
    TDataSource source{&dataset};
};

TCustomClientDatasetBR* nestedOf(const TDBGridBr& grid)
{
    return dynamic_cast<TCustomClientDatasetBR*>(grid.DataSet());
}

} // namespace

// The settings every popup grid of this grid shares with it. Its window keeps the title of the
// column it belongs to, so two popups of two nested columns stay told apart.
void TDBGridBr::shareSettings(TDBGridBr& nested) const
{
    nested.setReadOnly(readOnly_);
    nested.setCanInsert(canInsert_);
    nested.setCanDelete(canDelete_);
    nested.setOptions(options_);
    nested.setReadOnlyPickList(readOnlyPickList_);
    nested.OnTitleClick = OnTitleClick;
    if (unOrderTitleColorAssigned_) nested.setUnOrderTitleColor(unOrderTitleColor_);
    for (int i = 0; i < nested.ColumnCount(); ++i) {
        if (TField* field = nested.FieldOf(i)) nested.setColumnHidden(i, !field->Visible());
    }
    QWidget* form = nested.window();
    TCustomClientDatasetBR* dataset = nestedOf(nested);
    if (form != window() && form->objectName() == "nestedGridForm" && dataset && dataset->DataSetField())
        form->setWindowTitle(QString::fromStdString(dataset->DataSetField()->DisplayLabel()));
}

TDBGridBr* TDBGridBr::ShowNestedGrid(TField& field)
{
    if (field.DataType() != ftDataSet) return nullptr;
    TDBGridBr* shown = showOwnNestedGrid(field);
    if (!shown) shown = newNestedGrid(field);
    for (TDBGridBr* own : findChildren<TDBGridBr*>()) shareSettings(*own);
    return shown;
}

TDBGridBr* TDBGridBr::showOwnNestedGrid(TField& field)
{
    for (TDBGridBr* own : findChildren<TDBGridBr*>()) {
        TCustomClientDatasetBR* nested = nestedOf(*own);
        if (nested && nested->DataSetField() == &field && own->isEnabled() && own->focusPolicy() != Qt::NoFocus) {
            own->window()->show();
            own->window()->raise();
            own->setFocus();
            return own;
        }
    }
    return nullptr;
}

TDBGridBr* TDBGridBr::newNestedGrid(TField& field)
{
    auto* form = new QWidget(this, Qt::Tool);
    form->setObjectName("nestedGridForm");
    form->setWindowTitle(QString::fromStdString(field.DisplayLabel()));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TDBGridBr(form);
    layout->addWidget(grid);
    auto* data = new NestedData(form);
    data->dataset.setDataSetField(&field);
    grid->setFont(font());
    grid->setPalette(palette());
    grid->setCursor(cursor());
    grid->setEnabled(isEnabled());
    grid->MessageBox = MessageBox;
    grid->setDataSource(&data->source);
    shareSettings(*grid);   // before it shows (the others follow in ShowNestedGrid)
    if (grid->ColumnCount() > 0) grid->horizontalHeader()->setStretchLastSection(grid->ColumnCount() == 1);
    // At the cell's top-right corner, as wide as this grid, as tall as up to 10 rows and its frame.
    const QRect cell = visualRect(currentIndex());
    QPoint at = viewport()->mapToGlobal(cell.isValid() ? cell.topRight() : QPoint(width(), 0));
    const int rows = std::min(grid->Model().rowCount(), 10);
    const int titleHeight = grid->horizontalHeader()->sizeHint().height();
    form->resize(width(), titleHeight * rows + 70);
    if (QScreen* s = screen(); s && at.x() + form->width() > s->availableGeometry().right())
        at.setX(std::max(s->availableGeometry().left(), s->availableGeometry().right() - form->width()));
    form->move(at);
    form->show();
    grid->setFocus();
    return grid;
}

} // namespace kv::uikit
