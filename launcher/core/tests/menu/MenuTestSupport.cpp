/*
 * A process-wide googletest environment gives the menu tests a temporary KOVEX_ROOT and sets up
 * the log file inside it. Helpers turn small row tables into open recordsets positioned on their
 * first row. Scripted company, user and log-on classes answer from their public fields and count
 * or record their calls. MenuAdapterTest signs an adapter on at such a server, over a fresh system
 * folder per test. LogMessages reads back only what the log gained after that sign-on.
 */
#include "launcher/core/tests/menu/MenuTestSupport.h"

#include "platform/log/TLogFile.h"
#include "runtime/data/AdoEnums.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kv::launcher::menutest {

namespace {

// One KOVEX_ROOT for the whole test process, set before anything reads it, so that the log, the
// registry and the installation folders never touch the machine's own.
class MenuTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-menu-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern holds the created folder's path
        // afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        root = pattern;
        ::setenv("KOVEX_ROOT", root.c_str(), 1);
        // The log is pointed into the root once, for every test of the process, so that
        // LogFilePath and LogMessages can find the file.
        TLogFile& log = LogFile();
        log.SetFileName("menu.log");
        auto& properties = log.TextWriter().Properties();
        properties.SetPath(root.string() + "/");
        properties.SetLevel(0xFFFF);
        properties.SetTabs("");
        properties.SetShowProcessName(false);
        properties.SetOSCurrentUser(false);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

// Registered during static initialisation, so googletest owns the environment and runs its SetUp
// before any test; until then root is empty.
MenuTestEnvironment* const environment =
    static_cast<MenuTestEnvironment*>(::testing::AddGlobalTestEnvironment(new MenuTestEnvironment));

// A log that does not exist yet counts as size 0, so reading later starts at the file's beginning.
std::uintmax_t LogSize()
{
    std::error_code error;
    const auto size = std::filesystem::file_size(LogFilePath(), error);
    return error ? 0 : size;
}

// Shared by all fixtures of the process and reset by each constructor after sign-on, so the
// sign-on's own log lines never reach LogMessages.
std::uintmax_t logStart = 0;

} // namespace

const std::filesystem::path& TestRoot() { return environment->root; }
std::filesystem::path LogFilePath() { return environment->root / "menu.log"; }

RecordsetRef ModulesRecordset(const std::vector<ModuleRow>& rows)
{
    RecordsetRef set = Recordset::Create();
    set->Fields().Append("NumeroModulo", adInteger);
    set->Fields().Append("DescripcionMenu", adVarWChar, 100);
    set->Open();
    for (const auto& row : rows)
        set->LoadRow(std::vector<Variant>{Variant(row.number), Variant(row.description)});
    // Back on the first row, so the reader walks every row from the start.
    set->MoveFirst();
    return set;
}

RecordsetRef MenuRecordset(const std::vector<MenuRow>& rows)
{
    RecordsetRef set = Recordset::Create();
    set->Fields().Append("NumeroAcceso", adInteger);
    set->Fields().Append("DescripcionMenu", adVarWChar, 255);
    set->Fields().Append("Nivel", adInteger);
    set->Fields().Append("NombreExe", adVarWChar, 255);
    set->Fields().Append("ParametroExe", adVarWChar, 255);
    set->Fields().Append("DirectorioExe", adVarWChar, 255);
    set->Fields().Append("ArchivoAyuda", adVarWChar, 20);
    set->Open();
    for (const auto& row : rows)
        set->LoadRow(std::vector<Variant>{Variant(row.access), Variant(row.description), Variant(row.level),
                                          Variant(row.program), Variant(row.parameters), Variant(row.folder),
                                          Variant(row.help)});
    set->MoveFirst();
    return set;
}

Variant ScriptedCompany::ModulesRecordset(std::int32_t, Variant&) { return modules; }

Variant ScriptedCompany::MenuItems(std::int32_t, std::int32_t module, Variant&)
{
    // Counted before the failure check, so a failing call is counted too.
    ++menuCalls;
    if (failMenus) throw EOleException("Error de lectura del menú", 0);
    const auto found = menus.find(module);
    // A module with no scripted rows answers an empty Variant rather than an empty recordset.
    return found == menus.end() ? Variant() : found->second;
}

std::string ScriptedCompany::HelpFileName(std::int32_t, std::int32_t module)
{
    helpModules.push_back(module);
    // Module 10001, for example, gives "modulo10001.chm".
    return "modulo" + std::to_string(module) + ".chm";
}

bool ScriptedUser::ChangePassword(const std::string& oldPassword, const std::string& newPassword)
{
    // Only the latest pair is kept; the new password "rechazada" is the only one refused.
    passwords = {oldPassword, newPassword};
    return newPassword != "rechazada";
}

bool ScriptedLogOn::ChangeCompany(std::int32_t companyId, std::string& message)
{
    // A refused change sets the message and leaves the current company as it was.
    if (!acceptCompanyChange) {
        message = "Empresa no habilitada";
        return false;
    }
    // A copy, so anyone still holding the old company keeps it unchanged; modules, menus and
    // counters carry over until the test replaces them.
    company = std::make_shared<ScriptedCompany>(*company);
    company->companyId = std::to_string(companyId);
    return true;
}

std::string FolderSysInfo::CachedGetClient(const std::string& Key, int)
{
    // With systemDir_ ".../system1/", WorkingDir comes out as ".../system1/Wrk/", a folder that is
    // not created here.
    return "HLNumber=" + Key + "\r\nSystemDir=" + systemDir_ + "\r\nWorkingDir=" + systemDir_ + "Wrk/\r\n";
}

MenuAdapterTest::MenuAdapterTest()
{
    // The root is shared by the whole process, so the counter gives each test its own folder:
    // system1, system2, and so on.
    static int count = 0;
    systemDir = TestRoot() / ("system" + std::to_string(++count));
    std::filesystem::create_directories(systemDir);
    sysInfo = std::make_unique<FolderSysInfo>(systemDir.string() + "/");
    // The scope stands for the fixture's lifetime and makes the adapter see FolderSysInfo.
    sysInfoScope = std::make_unique<sysinfo::ScopedSysInfoSource>(*sysInfo);

    auto logueo = std::make_unique<TLogueo>("/opt/kovex/bin/quendal", 0, "Quendal",
                                            [this] {
                                                // The factory always hands out the fixture's one
                                                // server; serversMade shows how often a server was
                                                // asked for.
                                                ++serversMade;
                                                return server;
                                            },
                                            std::vector<std::string>{"INST000001"});
    std::string message;
    // A constructor cannot use ASSERT, so a failed sign-on is reported with its message and the
    // test goes on.
    EXPECT_TRUE(logueo->LogOn(0, false, "ANA", "secreta", "1", 0, 0, message)) << message;
    adapter = std::make_unique<TMenuAdapterTalvo>(std::move(logueo));
    // Every module gets its own empty in-memory tree.
    adapter->SetMenuTreeFactory([](const TModuleObject&) { return std::make_unique<TMenuTree>(); });
    logStart = LogSize();
}

MenuAdapterTest::~MenuAdapterTest()
{
    // The adapter goes first, while the system-information scope still stands, and the scope ends
    // before the FolderSysInfo it refers to.
    adapter.reset();
    sysInfoScope.reset();
}

void MenuAdapterTest::WriteSystemFile(const std::string& name, const std::string& content) const
{
    // Binary, so the bytes land exactly as given; an existing file is overwritten.
    std::ofstream(systemDir / name, std::ios::binary) << content;
}

std::vector<std::string> MenuAdapterTest::LogMessages() const
{
    std::ifstream in(LogFilePath(), std::ios::binary);
    // Skips what the log held when the fixture was built.
    in.seekg(static_cast<std::streamoff>(logStart));
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find("\r\n", start);
        if (end == std::string::npos) end = content.size();
        const std::string line = content.substr(start, end - start);
        const std::size_t stamp = line.find(" | ");
        // Only the text after the first " | " is kept, so "x | y" gives "y"; a line without it is
        // kept whole.
        messages.push_back(stamp == std::string::npos ? line : line.substr(stamp + 3));
        // After a final CRLF, start reaches the end, so no empty message is added.
        start = end + 2;
    }
    return messages;
}

TModuleObject& MenuAdapterTest::ModuleOf(std::int32_t module)
{
    TModuleList& modules = adapter->GetModules();
    // The list is keyed by the module number as text; a missing key gives a negative index.
    const int index = modules.IndexOf(std::to_string(module));
    if (index < 0) throw std::runtime_error("no module " + std::to_string(module));
    return modules.Objects(static_cast<std::size_t>(index));
}

TMenuTree& MenuAdapterTest::TreeOf(std::int32_t module)
{
    // A tree of another type makes dynamic_cast throw std::bad_cast.
    return dynamic_cast<TMenuTree&>(*ModuleOf(module).MenuTree);
}

} // namespace kv::launcher::menutest
