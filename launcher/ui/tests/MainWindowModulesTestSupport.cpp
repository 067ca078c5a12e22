/*
 * Implements the shared fixture of the module tests. The fake adapter lists the small company's
 * modules once per company and builds each module's menu tree through the factory the window
 * installs. It fills a tree only when the window asks for that module's menu. Each test gets a
 * fresh temporary folder, and the adapter's working and system folders point at it, so the
 * per-user settings file lives there. ShowWindow keeps a pointer to the modules object the window
 * creates, so Modules() is usable only after ShowWindow has run; platform errors, application end,
 * help and splash become throws, counters and records the tests inspect.
 */
#include "MainWindowModulesTestSupport.h"

#include <QTest>

#include <fstream>
#include <random>
#include <sstream>

namespace kv::launcher::testing {

FakeModulesAdapter::FakeModulesAdapter() : modules(SmallCompany()) {}

TModuleList& FakeModulesAdapter::GetModules()
{
    // The list is built lazily and kept until ChangeCompany resets it. If menuTreeFactory is empty
    // at that moment, the modules get no MenuTree, and LoadModuleMenu later fills nothing for
    // them.
    if (!list_) {
        list_ = std::make_unique<TModuleList>();
        for (const FakeModule& fake : modules) {
            auto module = std::make_unique<TModuleObject>(fake.name, "", fake.number);
            if (menuTreeFactory) module->MenuTree = menuTreeFactory(*module);
            // Keyed by the decimal module number, the same text LoadModuleMenu looks up with
            // IndexOf.
            list_->Add(std::to_string(fake.number), std::move(module));
        }
    }
    return *list_;
}

void FakeModulesAdapter::LoadModuleMenu(std::int32_t moduleNumber)
{
    // The base adapter's bookkeeping runs before the lookup, so it happens even for a number this
    // company lacks.
    FakeMenuPlatformAdapter::LoadModuleMenu(moduleNumber);
    TModuleList& list = GetModules();
    const int index = list.IndexOf(std::to_string(moduleNumber));
    // An unknown number loads nothing and raises nothing here.
    if (index < 0) return;
    TModuleObject& module = list.Objects(static_cast<std::size_t>(index));
    for (const FakeModule& fake : modules) {
        // A module without a tree is skipped and keeps MenuLoaded unset.
        if (fake.number != moduleNumber || !module.MenuTree) continue;
        module.MenuTree->LoadFromLines(fake.lines);
        // Records attach by zero-based line index as LoadFromLines numbers the lines; for Ventas,
        // index 3 is the Facturación folder, which gets only a description.
        for (const auto& [node, record] : fake.records)
            module.MenuTree->Node(node).SetData(std::make_unique<TMenuItemData>(record));
        module.MenuLoaded = true;
    }
}

bool FakeModulesAdapter::ChangeCompany(std::int32_t company, std::string& message)
{
    if (!FakeMenuPlatformAdapter::ChangeCompany(company, message)) return false;
    list_.reset();   // the platform lists the new company's modules
    return true;
}

TMenuItemData SalesRecord(const std::string& processNumber, std::int32_t helpContext)
{
    TMenuItemData record;
    record.ProgramFile = " VENTAS.EXE ";
    // Parameters and process number come from the same text: SalesRecord("104") gives parameters
    // "P104" and process number "104", the number FindByProcessNumber(104) finds.
    record.Parameters = "P" + processNumber;
    record.ProcessNumber = processNumber;
    record.Folder = "C:\\Kovex";
    record.HelpContext = helpContext;
    record.ModuleNumber = 10001;
    record.IconIndex = 2;
    return record;
}

std::vector<FakeModule> SmallCompany()
{
    FakeModule sales{10001, "Ventas",
                     "Archivos\n\tClientes\n\tArtículos\nFacturación\n\tFacturas\n\tNotas de crédito\n\tRecibos\n"
                     "\tRemitos\nInformes\n\tVentas por cliente\n",
                     {}};
    const std::pair<std::size_t, const char*> items[] = {{1, "101"}, {2, "102"}, {4, "103"}, {5, "104"},
                                                         {6, "105"}, {7, "106"}, {9, "107"}};
    for (const auto& [node, number] : items) sales.records[node] = SalesRecord(number);
    sales.records[3].Description = "Facturación";   // a folder: its path, nothing to run
    FakeModule stock{10005, "Stock", "Archivos\n\tDepósitos\n", {}};
    // Stock and Sueldos reuse the Ventas record shape, including its module number; for Stock only
    // the program file is replaced.
    stock.records[1] = SalesRecord("501");
    stock.records[1].ProgramFile = "STOCK.EXE";
    FakeModule wages{10011, "Sueldos", "Liquidación\n\tRecibos de sueldo\n", {}};
    wages.records[1] = SalesRecord("901");
    return {sales, stock, wages};
}

MainWindowModulesTest::MainWindowModulesTest()
{
    std::random_device random;
    // A random suffix keeps runs apart, and the settings live in the Wrk child so the destructor
    // can remove the whole parent.
    folder = std::filesystem::temp_directory_path() / ("kv-windowmodules-" + std::to_string(random())) / "Wrk";
    std::filesystem::create_directories(folder);
    adapter->workingDir = folder.string();
    adapter->systemDir = folder.string();
}

MainWindowModulesTest::~MainWindowModulesTest()
{
    std::error_code ignored;
    // Removes the random parent folder, not only Wrk; the error code is swallowed so teardown
    // never throws.
    std::filesystem::remove_all(folder.parent_path(), ignored);
}

std::unique_ptr<TfrmMenuKovex> MainWindowModulesTest::ShowWindow(std::vector<std::string> parameters)
{
    MainWindowModulesEdges edges;
    // A raised platform error becomes an exception the test can catch, with the code and
    // parameters it was raised with.
    edges.raisePlatformError = [](std::int32_t code, const std::string& params) {
        throw RaisedPlatformError{code, params};
    };
    edges.endApplication = [this] { ++endings; };
    edges.showHelp = [this](QWidget*, const std::string& file, std::uint32_t command, std::uintptr_t data) {
        helps.push_back({file, command, data});
    };
    MenuWindowOptions options;
    // The window gets the test's shared adapter, so the adapter's records see every call the
    // window makes.
    options.adapterFactory = [this] { return adapter; };
    options.parameters = std::move(parameters);
    options.screenWidth = [] { return 1280; };
    options.freeSplash = [this] { ++splashFreed; };
    const MainWindowModulesFactory make = MakeMainWindowModules(edges);
    // The window owns the object made here, so the kept raw pointer is valid only while the
    // returned window lives.
    options.modulesFactory = [this, make](TfrmMenuKovex& window, IMenuPlatformAdapter& platform) {
        auto made = make(window, platform);
        modules_ = static_cast<TMainWindowModules*>(made.get());
        return made;
    };
    auto window = std::make_unique<TfrmMenuKovex>(std::move(options));
    window->resize(1100, 700);
    window->show();
    // Waiting for exposure lets the first-showing work run, which builds the module list, before
    // the test looks.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

void MainWindowModulesTest::WriteSettings(const std::string& content) const
{
    // Binary mode keeps the \r\n line ends the tests write byte for byte.
    std::ofstream(SettingsFile(), std::ios::binary) << content;
}

std::string MainWindowModulesTest::SettingsText() const
{
    // Read in binary so tests can search for exact \r\n sequences.
    std::ifstream in(SettingsFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace kv::launcher::testing
