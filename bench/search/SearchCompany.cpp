/*
 * Builds a fake company of ten modules whose menus are generated on demand and attached to each
 * module's menu tree. GetModules creates the module list once and asks the optional
 * menuTreeFactory for each module's tree. LoadModuleMenu later fills one module's tree from
 * MakeMenu's output. MakeMenu writes the tree as tab-indented lines and, in the same pre-order
 * walk, one record per node, so a line's position is its node index.
 */
#include "bench/search/SearchCompany.h"

#include "launcher/core/ModuleObject.h"

#include <array>

namespace kv::bench {
namespace {

using launcher::TMenuItemData;

// Each folder holds 9 subfolders of 10 items, so 20 x (1 + 9 x 11) = 2,000 nodes, matching
// NodesPerModule.
constexpr int Folders = 20, Subfolders = 9, Items = 10;
// Only five names for twenty folders, so they repeat via f % 5: folder 7 is "Procesos 7".
constexpr std::array<const char*, 5> FolderNames{"Gestión de ventas", "Archivos", "Procesos", "Consultas", "Informes"};
constexpr std::array<const char*, Subfolders> SubfolderNames{
    "Comprobantes", "Facturación", "Cuentas corrientes", "Listados", "Parámetros",
    "Tablas", "Cierres", "Auditoría", "Estadísticas"};
constexpr std::array<const char*, Items> ItemNames{
    "Facturas de compra", "Notas de crédito", "Remitos", "Recibos", "Órdenes de pago",
    "Clientes", "Artículos", "Facturas electrónicas", "Ajustes de stock", "Movimientos de caja"};

// Only these two modules hold "Facturación de ventas": the first item of each folder's first subfolder.
bool SellsInvoices(std::int32_t module) { return module == 10001 || module == 10008; }

// The menu text for LoadFromLines, plus the record each resulting node gets.
struct Menu {
    std::string lines;
    std::vector<TMenuItemData> records;   // by node index
};

TMenuItemData FolderRecord(std::string path)
{
    TMenuItemData record;
    record.Description = std::move(path);
    return record;
}

// Every item record carries the same program, parameters, folder and icon. Only the text, process
// number and module differ.
TMenuItemData ItemRecord(std::int32_t module, const std::string& text, int processNumber)
{
    TMenuItemData record;
    record.ProgramFile = "GESTION.EXE";
    record.Parameters = "/MODO=1";
    record.Description = text;
    record.ProcessNumber = std::to_string(processNumber);
    record.Folder = "/opt/kovex/bin";
    record.ModuleNumber = module;
    record.IconIndex = 2;
    return record;
}

// Process numbers restart at 1 for each module and run to 1,800, one per item. Folder 1's first
// item is 91, since each folder holds 90 items.
Menu MakeMenu(std::int32_t module)
{
    Menu menu;
    // Exactly 2,000 records are pushed, so this single reservation is enough.
    menu.records.reserve(NodesPerModule);
    int processNumber = 1;
    for (int f = 0; f < Folders; ++f) {
        // The folder's path, which is also its record's description; subfolders extend it with a
        // backslash.
        const std::string folder = std::string(FolderNames[f % FolderNames.size()]) + " " + std::to_string(f);
        menu.lines += folder + "\n";
        menu.records.push_back(FolderRecord(folder));
        for (int s = 0; s < Subfolders; ++s) {
            const std::string subfolder = SubfolderNames[s];
            menu.lines += "\t" + subfolder + "\n";
            menu.records.push_back(FolderRecord(folder + "\\" + subfolder));
            for (int i = 0; i < Items; ++i, ++processNumber) {
                // In the two invoice modules, only item 0 of subfolder 0 of each folder gets this
                // text: 20 per module, 40 in all.
                const bool invoices = SellsInvoices(module) && s == 0 && i == 0;
                // Other items cycle through ItemNames by (f + s + i) % 10. For example, f=1, s=2,
                // i=3 gives "Artículos". The appended process number keeps item texts distinct
                // within a module.
                const std::string item = std::string(invoices ? "Facturación de ventas" : ItemNames[(f + s + i) % Items]) +
                                         " " + std::to_string(processNumber);
                menu.lines += "\t\t" + item + "\n";
                menu.records.push_back(ItemRecord(module, item, processNumber));
            }
        }
    }
    return menu;
}

} // namespace

// A function-local static, built on first call and shared by every caller.
const std::vector<SearchModule>& SearchModules()
{
    static const std::vector<SearchModule> modules{
        {10001, "Ventas"},       {10002, "Compras"},    {10003, "Stock"},     {10004, "Tesorería"},
        {10005, "Contabilidad"}, {10006, "Sueldos"},    {10007, "Producción"}, {10008, "Cobranzas"},
        {10009, "Proveedores"},  {10010, "Informes"}};
    return modules;
}

launcher::TModuleList& SearchCompanyAdapter::GetModules()
{
    // The list is built on the first call only; later calls return the same list.
    if (!list_) {
        list_ = std::make_unique<launcher::TModuleList>();
        for (const SearchModule& fake : SearchModules()) {
            auto module = std::make_unique<launcher::TModuleObject>(fake.name, "", fake.number);
            // Without a factory the module has no tree, and LoadModuleMenu then leaves it
            // unloaded.
            if (menuTreeFactory) module->MenuTree = menuTreeFactory(*module);
            // Modules are keyed by their number as a decimal string, which LoadModuleMenu looks
            // up.
            list_->Add(std::to_string(fake.number), std::move(module));
        }
    }
    return *list_;
}

void SearchCompanyAdapter::LoadModuleMenu(std::int32_t moduleNumber)
{
    // The base adapter's handling runs first, even for unknown numbers or modules without a tree.
    FakeMenuPlatformAdapter::LoadModuleMenu(moduleNumber);
    launcher::TModuleList& list = GetModules();
    const int index = list.IndexOf(std::to_string(moduleNumber));
    // An unknown module number is ignored.
    if (index < 0) return;
    launcher::TModuleObject& module = list.Objects(static_cast<std::size_t>(index));
    if (!module.MenuTree) return;
    Menu menu = MakeMenu(moduleNumber);
    // The loop below assumes LoadFromLines creates nodes in line order, so record i belongs to
    // node i.
    module.MenuTree->LoadFromLines(menu.lines);
    for (std::size_t node = 0; node < menu.records.size(); ++node)
        module.MenuTree->Node(node).SetData(std::make_unique<TMenuItemData>(std::move(menu.records[node])));
    // Set only after every node has its data.
    module.MenuLoaded = true;
}

} // namespace kv::bench
