// A data grid as a screen shows it: products of a client dataset, the first column fixed, the titles
// sortable (the marker on "Nombre", ascending), a memo column that cannot be sorted (its title in
// the unsorted colour), a bookmarked row and the current record marked in the indicator.

#include "uikit/gallery/Galleries.h"
#include "uikit/grid/TDBGridBr.h"

#include "platform/dataset/TCustomClientDatasetBR.h"
#include "runtime/data/Recordset.h"
#include "runtime/dataset/DataSource.h"

#include <QVBoxLayout>

#include <memory>

namespace kv::uikit::gallery {

namespace {

// Owns the dataset the grid shows; made after the grid, so the grid goes first.
class GridData : public QObject {
public:
    explicit GridData(QObject* parent) : QObject(parent) {}
    TCustomClientDatasetBR dataset;
    TDataSource source{&dataset};
};

RecordsetRef products()
{
    constexpr int kColumn = adFldUpdatable | adFldIsNullable;
    auto rs = Recordset::Create();
    rs->Fields().Append("Codigo", adInteger, 0, kColumn);
    rs->Fields().Append("Nombre", adVarWChar, 30, kColumn);
    rs->Fields().Append("Precio", adDouble, 0, kColumn);
    rs->Fields().Append("Notas", adLongVarWChar, 0, kColumn);
    rs->Open();
    const struct { int code; const char* name; double price; const char* notes; } rows[] = {
        {101, "Arandela plana", 0.35, "caja de 100"}, {102, "Bisagra", 12.5, ""},
        {103, "Clavo 2\"", 0.05, "a granel"}, {104, "Destornillador", 1234.5, ""},
        {105, "Escalera", 89.9, "aluminio"}, {106, "Tornillo", 0.2, ""}};
    for (const auto& r : rows) rs->LoadRow({r.code, r.name, r.price, r.notes});
    rs->MoveFirst();
    return rs;
}

} // namespace

QWidget* buildGridGallery()
{
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    auto* grid = new TDBGridBr;
    grid->setObjectName("grid");
    layout->addWidget(grid);
    auto* data = new GridData(window);
    data->dataset.setRecordset(products());
    data->dataset.Open();
    data->dataset.FieldByName("Precio").setDisplayFormat("###0.00");
    grid->setOptions(grid->Options() | dgMultiSelect);
    grid->setDataSource(&data->source);
    grid->setTitleSort(true);
    grid->setColSorted(1);
    grid->setFixedCols(1);
    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(1, 140);
    grid->setColumnWidth(2, 80);
    grid->setColumnWidth(3, 110);
    data->dataset.setRecNo(2);
    grid->ToggleCurrentRowSelected();
    data->dataset.setRecNo(4);
    window->resize(460, 240);
    return window;
}

} // namespace kv::uikit::gallery
