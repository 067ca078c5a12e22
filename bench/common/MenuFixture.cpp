/*
 * Builds, in memory, the platform side that the menu benches sign on to. BenchLogOn accepts every
 * log-on and hands out one BenchUser, one BenchSession and one BenchCompany. The company serves
 * the module list as a recordset and each module's menu recordset by number; MakeMenuRecordset
 * makes those menus. SignedOnMenuAdapter puts a TLogueo on such a server, signs on and hands it to
 * the adapter. MenuInstallation makes a temporary root, points KOVEX_ROOT at it and installs
 * RootSysInfo as the system-information source until it is destroyed.
 */
#include "bench/common/MenuFixture.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kv::bench {
namespace {

constexpr const char* CompanyId = "1";

class BenchCompany : public logon::ILogOnCompany {
public:
    explicit BenchCompany(std::vector<BenchModule> modules) : modules_(std::move(modules)) {}

    // One row per module, in the vector's order; MoveFirst leaves the cursor on the first row for
    // the reader.
    Variant ModulesRecordset(std::int32_t, Variant&) override
    {
        RecordsetRef rs = Recordset::Create();
        rs->Fields().Append("NumeroModulo", adInteger);
        rs->Fields().Append("DescripcionMenu", adVarWChar, 50);
        rs->Open();
        for (const BenchModule& module : modules_)
            rs->LoadRow(std::vector<Variant>{Variant(module.number), Variant(module.name)});
        rs->MoveFirst();
        return Variant(rs);
    }
    // The first module with that number wins; an unknown number gives an empty Variant rather than
    // an error.
    Variant MenuItems(std::int32_t, std::int32_t number, Variant&) override
    {
        for (const BenchModule& module : modules_)
            if (module.number == number) return Variant(module.menu);
        return {};
    }
    std::string HelpFileName(std::int32_t, std::int32_t) override { return {}; }
    // Qualified, because inside the class the plain name CompanyId is this member function, not
    // the constant.
    std::string CompanyId() override { return bench::CompanyId; }
    std::string CompanyName() override { return "Comercial Andes Ltda."; }
    std::string CompanyHint() override { return {}; }
    std::string ClientDescriptor() override { return {}; }

private:
    std::vector<BenchModule> modules_;
};

class BenchUser : public logon::ILogOnUser {
public:
    bool ChangePassword(const std::string&, const std::string&) override { return false; }
    std::string UserName() override { return "ana"; }
    Variant UserCompanies() override { return {}; }
    std::string UserText2() override { return {}; }
    bool PlatformAccount() override { return true; }
    std::string CommandLineUser() override { return "ana"; }
    std::string EncryptedPassword() override { return {}; }
};

class BenchSession : public logon::ILogOnSession {
public:
    std::string CountryCode() override { return "AR"; }
    std::string SystemKind() override { return {}; }
    Variant PictureVariant() override { return {}; }
};

// Every LogOn variant returns true without looking at its arguments, so any user, password and
// company signs on; only ChangeCompany refuses.
class BenchLogOn : public logon::ILogOn {
public:
    explicit BenchLogOn(std::vector<BenchModule> modules)
        : company_(std::make_shared<BenchCompany>(std::move(modules)))
    {
    }

    bool LogOn(const std::string&, bool, const std::string&, const std::string&, const std::string&,
               const std::string&, std::int32_t, std::int32_t, std::int32_t, std::string&) override
    {
        return true;
    }
    bool LogOnVariant1(const std::string&, bool, const std::string&, const std::string&, const std::string&,
                       std::int32_t, std::int32_t, std::int32_t, std::string&) override
    {
        return true;
    }
    bool LogOnVariant2(const std::string&, bool, const std::string&, const std::string&, const std::string&,
                       std::int32_t, std::int32_t, std::int32_t, std::string&) override
    {
        return true;
    }
    bool ChangeCompany(std::int32_t, std::string&) override { return false; }
    void Reconnect() override {}
    void LogOff() override {}
    void WriteLogLine(const std::string&) override {}
    std::string GetProgramVersion(const std::string&) override { return {}; }
    std::string GetInstallationId() override { return BenchInstallationId; }
    std::string GetServerName() override { return {}; }
    std::string GetProgramFolder() override { return {}; }
    std::string GetClientFolder() override { return {}; }
    std::string GetPlatformVersion() override { return {}; }
    std::string GetLogOnStatusText() override { return {}; }
    std::int32_t GetLogOnStatus() override { return 0; }
    std::shared_ptr<logon::ILogOnUser> GetUser() override { return user_; }
    std::shared_ptr<logon::ILogOnCompany> GetCompany() override { return company_; }
    std::shared_ptr<logon::ILogOnSession> GetSession() override { return session_; }
    std::shared_ptr<logon::ILogOnErrorInfo> GetErrorInfo() override { return {}; }

private:
    std::shared_ptr<BenchCompany> company_;
    std::shared_ptr<BenchUser> user_ = std::make_shared<BenchUser>();
    std::shared_ptr<BenchSession> session_ = std::make_shared<BenchSession>();
};

// Every installation is the bench's, with the root as its system folder and "Wrk/" below it as
// its working folder.
class RootSysInfo : public sysinfo::SysInfoSource {
public:
    explicit RootSysInfo(std::string folder) : folder_(std::move(folder)) {}
    // Answers any key and echoes it as HLNumber; folder_ already ends in "/", so WorkingDir reads
    // "<root>/Wrk/".
    std::string CachedGetClient(const std::string& Key, int) override
    {
        return "HLNumber=" + Key + "\r\nSystemDir=" + folder_ + "\r\nWorkingDir=" + folder_ + "Wrk/\r\n";
    }
    std::string GetClients(int) override { return {}; }
    std::string GetServer(const std::string&, int) override { return {}; }
    std::string GetServers(int) override { return {}; }
    std::string CachedGetPlatformClient() override { return {}; }

private:
    std::string folder_;
};

} // namespace

RecordsetRef MakeMenuRecordset(const MenuShape& shape)
{
    RecordsetRef rs = Recordset::Create();
    rs->Fields().Append("NumeroAcceso", adInteger);
    rs->Fields().Append("DescripcionMenu", adVarWChar, 255);
    rs->Fields().Append("Nivel", adInteger);
    rs->Fields().Append("NombreExe", adVarWChar, 255);
    rs->Fields().Append("ParametroExe", adVarWChar, 255);
    rs->Fields().Append("DirectorioExe", adVarWChar, 255);
    rs->Fields().Append("ArchivoAyuda", adVarWChar, 20);
    rs->Open();
    // Counts across the whole tree, so NumeroAcceso follows tree order. With TwoThousandRows the
    // first folder is 1, its first subfolder 2, that subfolder's items 3 to 12 and the next
    // subfolder 13, ending at 2000.
    std::int32_t access = 1;
    auto row = [&](const std::string& text, int level, const std::string& program) {
        // A row without a program is a folder and gets empty parameter and help-file texts, while
        // program items get fixed ones; DirectorioExe is always empty.
        const bool folder = program.empty();
        rs->LoadRow(std::vector<Variant>{Variant(access++), Variant(text), Variant(level), Variant(program),
                                         Variant(folder ? "" : "/MODO=1"), Variant(""), Variant(folder ? "" : "812")});
    };
    for (int f = 0; f < shape.folders; ++f) {
        row("Gestión de ventas " + std::to_string(f), 1, "");
        for (int s = 0; s < shape.subfolders; ++s) {
            row("Comprobantes y facturación " + std::to_string(s), 2, "");
            for (int i = 0; i < shape.items; ++i) row("Factura electrónica número " + std::to_string(i), 3, "ventas.exe");
        }
    }
    rs->MoveFirst();
    return rs;
}

std::shared_ptr<logon::ILogOn> MakeMenuServer(std::vector<BenchModule> modules)
{
    return std::make_shared<BenchLogOn>(std::move(modules));
}

std::unique_ptr<launcher::TMenuAdapterTalvo> SignedOnMenuAdapter(std::shared_ptr<logon::ILogOn> server)
{
    // The factory returns the captured shared server on each call, which keeps it alive while
    // TLogueo holds the lambda. The id list carries BenchInstallationId, the id BenchLogOn
    // reports.
    auto logueo = std::make_unique<launcher::TLogueo>("bench", 0, "bench", [server] { return server; },
                                                      std::vector<std::string>{BenchInstallationId});
    std::string message;
    // Signs on to company "1". A refusal throws with the server's message, so an adapter is only
    // built after a sign-on succeeds.
    if (!logueo->LogOn(0, false, "ana", "demo", CompanyId, 0, 0, message))
        throw std::runtime_error("no sign-on: " + message);
    return std::make_unique<launcher::TMenuAdapterTalvo>(std::move(logueo));
}

MenuInstallation::MenuInstallation()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-menu-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the folder, so root_ is read only after it
    // succeeds.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    ::setenv("KOVEX_ROOT", root_.c_str(), 1);
    std::filesystem::create_directories(root_ / "Wrk");
    // The section's suffix matches the country code BenchSession reports; lines end in CRLF like
    // RootSysInfo's text.
    std::ofstream(root_ / "IdMenu.lst") << "[EXCLUDE_AR]\r\n99999\r\n";
    // The trailing slash lets RootSysInfo append "Wrk/" directly. The source is made before
    // scope_, which is given a reference to it.
    source_ = std::make_unique<RootSysInfo>(root_.string() + "/");
    scope_ = std::make_unique<sysinfo::ScopedSysInfoSource>(*source_);
}

MenuInstallation::~MenuInstallation()
{
    // The scope ends before the folder is deleted. The error_code keeps a failed removal from
    // throwing out of the destructor.
    scope_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

} // namespace kv::bench
