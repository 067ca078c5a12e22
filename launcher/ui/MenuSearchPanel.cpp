/*
 * Provides a panel with a search field, two radio buttons and a read-only grid that lists found
 * menu items through a client dataset. Search folds the field's words and asks the search hook for
 * matches. When the current-module button is checked it keeps only that module's matches, then
 * loads them into a fresh recordset under the dataset and keeps them in results_. Open finds the
 * grid's current row in results_ by module number and node index and hands that result to the open
 * hook. Every hook runs inside Quietly, so an exception thrown by the modules never leaves a Qt
 * handler.
 */
#include "launcher/ui/MenuSearchPanel.h"

#include "launcher/core/MenuPlatformAdapter.h"
#include "launcher/core/ModuleObject.h"
#include "launcher/ui/MainWindowModules.h"
#include "platform/dataset/TClientDatasetBR.h"
#include "runtime/data/Recordset.h"
#include "runtime/dataset/DataSource.h"
#include "runtime/dataset/FieldKinds.h"
#include "uikit/grid/TDBGridBr.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace kv::launcher {

namespace {

// These are the starting pixel widths of the grid's two visible columns; GridWidthChanged later
// scales them with the grid.
constexpr int DescriptionWidth = 200;
constexpr int ModuleWidth = 90;

// The grid shows these two; the others travel with the row for whoever reads the dataset.
constexpr const char* DescriptionField = "DescripcionMenu";
// This is a calculated field filled by OnCalcFields, so it has no entry in Columns and no column
// in the recordset.
constexpr const char* ModuleField = "NombreModulo2";

enum class Kind { Integer, Text };
struct Column {
    const char* name;
    Kind kind;
    // The size is 0 for integers, and CreateDataSet then leaves the field's size unset.
    int size;
};
// The dataset's data fields, in the order of its recordset's columns.
constexpr Column Columns[] = {
    {"IDMenu", Kind::Integer, 0},       {"IDPadre", Kind::Integer, 0},     {"DescripcionMenu", Kind::Text, 80},
    {"NombreExe", Kind::Text, 200},     {"ParametroExe", Kind::Text, 200}, {"NumeroModulo", Kind::Integer, 0},
    {"Nivel", Kind::Integer, 0},        {"OrdenEnNivel", Kind::Integer, 0}, {"NumeroAcceso", Kind::Integer, 0},
    {"Imagen16", Kind::Integer, 0},     {"Imagen32", Kind::Integer, 0},    {"NombreModulo", Kind::Text, 80},
};

// Blanks alone (or nothing) give no search.
bool HoldsText(const QString& text)
{
    // Any character above the space counts, so " \t " gives false and " a " gives true.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > u' '; });
}

bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// Each call makes a new, open, empty recordset with one column per Columns entry. Integers become
// adInteger and texts become adVarWChar of the given size, all nullable and updatable. The dataset
// gets one at construction and a new one from FillDataSet on every search.
RecordsetRef EmptyRows()
{
    constexpr int Attributes = adFldIsNullable | adFldMayBeNull | adFldUpdatable;
    auto rows = Recordset::Create();
    for (const Column& column : Columns)
        rows->Fields().Append(column.name, column.kind == Kind::Integer ? adInteger : adVarWChar, column.size,
                              Attributes);
    rows->Open();
    return rows;
}

// The node's path inside its module: the result's text without the module's name in front.
std::string PathInModule(const std::string& text, const std::string& moduleName)
{
    const std::string prefix = moduleName + "\\";
    // For example, the text Ventas\Facturación\Facturas with the module Ventas gives
    // Facturación\Facturas. An empty module name, or a text that does not start with the name and
    // a backslash, comes back whole.
    return !moduleName.empty() && text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

// Runs a step of a Qt handler: the window's modules show their own errors, and nothing may leave it.
template <class Step>
void Quietly(Step&& step)
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace

// The dataset and its source must exist before CreateForm hands the source to the grid, and
// UpdateActions needs both the widgets and the dataset.
MenuSearchPanel::MenuSearchPanel(QWidget* parent)
    : QWidget(parent), dataSet_(std::make_unique<TClientDatasetBR>()),
      source_(std::make_unique<TDataSource>(dataSet_.get()))
{
    setObjectName("pnlBuscar");
    CreateDataSet();
    CreateForm();
    UpdateActions();
}

// The body runs before the unique_ptr members release the source and the dataset, so the grid is
// deleted while both still exist.
MenuSearchPanel::~MenuSearchPanel()
{
    // The grid reads the dataset until it goes; its last events find no grid here.
    delete std::exchange(grid_, nullptr);
}

void MenuSearchPanel::CreateDataSet()
{
    dataSet_->setName("cdsBuscar");
    for (const Column& column : Columns) {
        std::unique_ptr<TField> field;
        if (column.kind == Kind::Integer) field = std::make_unique<TIntegerField>();
        else field = std::make_unique<TWideStringField>();
        field->setFieldName(column.name);
        if (column.size > 0) field->setSize(column.size);
        // Only DescripcionMenu is visible among the data fields; together with the calculated
        // module field it makes up the grid's columns 0 and 1.
        field->setVisible(column.name == std::string_view(DescriptionField));
        dataSet_->addField(std::move(field));
    }
    dataSet_->FieldByName(DescriptionField).setDisplayLabel("Descripción");
    auto moduleName = std::make_unique<TWideStringField>();
    moduleName->setFieldName(ModuleField);
    moduleName->setFieldKind(fkCalculated);
    moduleName->setSize(80);
    moduleName->setDisplayLabel("Módulo");
    dataSet_->addField(std::move(moduleName));
    // OnCalcFields runs for each row and fills NombreModulo2 from NombreModulo through
    // RemoveAmpersands.
    dataSet_->OnCalcFields = [](TDataSet& rows) {
        rows.FieldByName(ModuleField).setAsString(RemoveAmpersands(rows.FieldByName("NombreModulo").AsString()));
    };
    dataSet_->setCanInsert(false);
    dataSet_->setCanDelete(false);
    // The dataset starts on an empty recordset, so the grid has its columns before any search.
    dataSet_->setRecordset(EmptyRows());
    dataSet_->Open();
}

void MenuSearchPanel::CreateForm()
{
    field_ = new QLineEdit(this);
    field_->setObjectName("edBuscar");
    currentModule_ = new QRadioButton(QStringLiteral("En el módulo actual"), this);
    currentModule_->setObjectName("rbModuloActual");
    currentModule_->setChecked(true);
    allModules_ = new QRadioButton(QStringLiteral("En todos los módulos"), this);
    allModules_->setObjectName("rbTodosLosModulos");
    searchButton_ = new QPushButton(QStringLiteral("Buscar"), this);
    searchButton_->setObjectName("btnBuscar");

    grid_ = new uikit::TDBGridBr(this);
    grid_->setObjectName("grdBuscar");
    // A list of what was found: nothing is typed, inserted or deleted in it, so a double click and
    // Enter are free to open the row.
    grid_->setCanInsert(false);
    grid_->setCanDelete(false);
    grid_->setReadOnly(true);
    grid_->setColSorted(-2);
    grid_->setDataSource(source_.get());
    grid_->setColumnWidth(0, DescriptionWidth);
    grid_->setColumnWidth(1, ModuleWidth);
    grid_->installEventFilter(this);
    // Mouse events arrive at the grid's viewport, so double clicks are caught there, while resizes
    // and Enter are caught on the grid itself.
    grid_->viewport()->installEventFilter(this);

    openAction_ = new QAction(QStringLiteral("Abrir"), this);
    openAction_->setObjectName("actAbrir");
    grid_->addAction(openAction_);
    // The Abrir action appears in the grid's context menu and is usable only when UpdateActions
    // has enabled it.
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(field_, 0, 0);
    layout->addWidget(searchButton_, 0, 1);
    layout->addWidget(currentModule_, 1, 0, 1, 2);
    layout->addWidget(allModules_, 2, 0, 1, 2);
    layout->addWidget(grid_, 3, 0, 1, 2);
    layout->setRowStretch(3, 1);

    connect(field_, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        // Enter in the field searches only while the button is enabled, so blank text never starts
        // a search.
        if (searchButton_->isEnabled()) searchButton_->click();
    });
    connect(searchButton_, &QPushButton::clicked, this, [this] { Search(); });
    connect(openAction_, &QAction::triggered, this, [this] { Open(); });
}

void MenuSearchPanel::UpdateActions()
{
    searchButton_->setEnabled(HoldsText(field_->text()));
    // Open is enabled only while the panel is visible and the dataset is active with at least one
    // row; the show and hide events rerun this check.
    openAction_->setEnabled(isVisible() && dataSet_->Active() && !dataSet_->IsEmpty());
}

void MenuSearchPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateActions();
}

void MenuSearchPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    UpdateActions();
}

std::string MenuSearchPanel::ModuleName(std::int32_t moduleNumber) const
{
    std::string name;
    // A missing hook, or one that throws, gives an empty name.
    if (hooks_.moduleName) Quietly([&] { name = hooks_.moduleName(moduleNumber); });
    return name;
}

void MenuSearchPanel::Search()
{
    if (!HoldsText(field_->text())) return;
    std::vector<MenuSearchResult> results;
    Quietly([&] {
        if (hooks_.search) results = hooks_.search(FoldedSearchWords(field_->text().toStdString()));
    });
    if (currentModule_->isChecked()) {
        std::int32_t current = -1;
        Quietly([&] {
            if (hooks_.currentModule) current = hooks_.currentModule();
        });
        // Without a currentModule hook, or if it throws, current stays -1 and every result whose
        // module is not -1 is dropped.
        std::erase_if(results, [current](const MenuSearchResult& r) { return r.moduleNumber != current; });
    }
    Quietly([&] { FillDataSet(results); });
    // results_ keeps the results behind the grid's rows, so that Open can find the chosen one
    // again.
    results_ = std::move(results);
    UpdateActions();
}

void MenuSearchPanel::CompanyChanged()
{
    // With no earlier results there is nothing to refresh. With text in the field, the search runs
    // again; without text, the grid and the results are emptied.
    if (results_.empty()) return;
    if (HoldsText(field_->text())) {
        Search();
        return;
    }
    Quietly([&] { FillDataSet({}); });
    results_.clear();
    UpdateActions();
}

// The rows go into a new recordset and the dataset opens on it; the grid's model resets at the
// open, so the columns' widths are put back afterwards.
void MenuSearchPanel::FillDataSet(const std::vector<MenuSearchResult>& results)
{
    const std::array<int, 2> widths{grid_->columnWidth(0), grid_->columnWidth(1)};
    RecordsetRef rows = EmptyRows();
    for (const MenuSearchResult& result : results) {
        // The module's name is looked up once per result; it fills NombreModulo and is cut from
        // the front of the path.
        const std::string module = ModuleName(result.moduleNumber);
        const TMenuItemData* record = result.record ? &*result.record : nullptr;
        // NumeroAcceso goes through ProcessNumberOf only for a non-empty ProcessNumber; an empty
        // one or a missing record leaves it null.
        const bool program = record && !record->ProcessNumber.empty();
        // The values follow Columns' order. IDMenu holds the node's index in its tree, which Open
        // matches together with NumeroModulo.
        rows->LoadRow(std::vector<Variant>{
            Variant(static_cast<std::int32_t>(result.node)),   // the node's place in its module's tree
            Variant::null(),
            Variant(PathInModule(result.text, module)),
            record ? Variant(record->ProgramFile) : Variant::null(),
            record ? Variant(record->Parameters) : Variant::null(),
            Variant(result.moduleNumber),
            Variant::null(),
            Variant::null(),
            program ? Variant(ProcessNumberOf(record->ProcessNumber)) : Variant::null(),
            Variant::null(),
            Variant::null(),
            Variant(module),
        });
    }
    // This puts the recordset's cursor on the first row before the dataset opens on it.
    if (!results.empty()) rows->MoveFirst();
    dataSet_->Close();
    dataSet_->setRecordset(rows);
    dataSet_->Open();
    grid_->setColumnWidth(0, widths[0]);
    grid_->setColumnWidth(1, widths[1]);
}

void MenuSearchPanel::Open()
{
    // Open is also reached by Enter and double click, which bypass the action, so its enabled
    // state is refreshed first.
    UpdateActions();
    if (!openAction_->isEnabled()) return;
    const std::int32_t module = dataSet_->FieldByName("NumeroModulo").AsInteger();
    // A node index alone repeats across modules, so the module number and the node index together
    // pick the result.
    const auto node = static_cast<std::size_t>(dataSet_->FieldByName("IDMenu").AsInteger());
    const auto found = std::find_if(results_.begin(), results_.end(), [&](const MenuSearchResult& r) {
        return r.moduleNumber == module && r.node == node;
    });
    // A row with no matching result, or a missing open hook, does nothing.
    if (found == results_.end() || !hooks_.open) return;
    const MenuSearchResult result = *found;   // opening may search again
    Quietly([&] { hooks_.open(result); });
}

void MenuSearchPanel::SetPanelsReady()
{
    panelsReady_ = true;
    // A grid never shown has no width of its own yet: its first real one is only stored.
    gridWidth_ = grid_->isVisible() ? grid_->width() : 0;
}

void MenuSearchPanel::GridWidthChanged(int newWidth)
{
    // Before SetPanelsReady, widths are neither scaled nor stored.
    if (!panelsReady_) return;
    // Measured against nothing (or a zero width), the columns would be scaled by a guess.
    if (gridWidth_ > 0) {
        for (int column = 0; column < 2; ++column) {
            // Each column keeps its share of the grid: a 200-pixel column in a grid growing from
            // 400 to 600 becomes 200*600/400 = 300. The product is taken in long long so it cannot
            // overflow int before the division.
            const auto scaled = static_cast<long long>(grid_->columnWidth(column)) * newWidth / gridWidth_;
            grid_->setColumnWidth(column, static_cast<int>(scaled));
        }
    }
    gridWidth_ = newWidth;
}

bool MenuSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    // While the destructor deletes the grid, grid_ is already null, so the dying grid's events go
    // straight to QWidget.
    if (!grid_) return QWidget::eventFilter(watched, event);
    if (watched == grid_ && event->type() == QEvent::Resize) {
        const auto& resize = static_cast<const QResizeEvent&>(*event);
        // Only width changes count; a resize in height alone leaves the columns as they are.
        if (resize.size().width() != resize.oldSize().width()) GridWidthChanged(resize.size().width());
    } else if (watched == grid_ && event->type() == QEvent::KeyPress &&
               IsEnter(static_cast<const QKeyEvent&>(*event))) {
        Open();
        // Enter is consumed here so the grid does not handle it as well.
        return true;
    } else if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Open();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The hooks hold modules and adapter by reference, so both must outlive every call of the hooks.
MenuSearchPanel::Hooks MenuSearchPanelHooks(IMainWindowModules& modules, IMenuPlatformAdapter& adapter)
{
    MenuSearchPanel::Hooks hooks;
    hooks.search = [&modules](const std::vector<std::string>& words) { return modules.SearchMenus(words); };
    hooks.currentModule = [&modules] { return modules.CurrentModule(); };
    hooks.moduleName = [&adapter](std::int32_t number) {
        const TModuleList& list = adapter.GetModules();
        // The number is looked up linearly in the adapter's module list. The first module with
        // that number gives its Name, and no match gives an empty string.
        for (std::size_t i = 0; i < list.Count(); ++i)
            if (list.Objects(i).Number == number) return list.Objects(i).Name;
        return std::string();
    };
    hooks.open = [&modules](const MenuSearchResult& result) { modules.OpenSearchResult(result); };
    return hooks;
}

} // namespace kv::launcher
