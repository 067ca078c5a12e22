// Sign-on, CanI and a 20-entry menu through the session object as a caller of this computer makes
// them (a new session object activated, the pooled data object, the frame's lines logged), beside
// the dictionary data module's reads each makes, run alone on a module kept open.

#include "bench/objects/SignOnBench.h"

#include "platform/result/TVarResult.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/data/Recordset.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/ini/IniFile.h"
#include "server/dbstatus/DatabaseStatusWriter.h"
#include "server/dbstatus/TKvVelmorDBStatus.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/objects/ITalvoSession.h"
#include "server/objects/ObjectSettings.h"
#include "server/objects/Vostrel_TLB.h"
#include "server/system/InstallationModules.h"

#include <benchmark/benchmark.h>

#include <iomanip>
#include <iostream>
#include <stdexcept>

namespace objectsbench {

namespace {

namespace fs = std::filesystem;
using kv::Variant;
using kv::dictionary::TTalvo_DictionaryMtsR;

constexpr int kMenuEntries = 20;              // the folder and its 19 programs
constexpr std::int32_t kModule = 10999;      // past the generated modules (10001 on)
constexpr std::int32_t kFirstOption = 64001;  // past the generated options (at most 64000)
// The last process numbers a permission bitmap holds: the generator uses them only when it makes
// nearly 64,000 options.
constexpr std::int32_t kFirstProcess = 64999 - kMenuEntries;
// The one attribute id carried by every option of the small module, joined into RolAtributo below.
constexpr std::int32_t kAccessAttribute = 1;
constexpr std::size_t kSignOnUsers = 200;   // taken in turn by the sign-on benchmarks

// Fails the run on the first error result, naming it once.
class Failures {
public:
    explicit Failures(const char* call) : call_(call) {}
    // Passes only when the caller's check holds and the value is not a failed result. Every
    // failure is counted, but only the first is printed: with its message when the value carries
    // one, otherwise as "unexpected answer".
    void check(bool ok, const Variant& value)
    {
        const bool failed = kv::IsFailedVResult(value);
        if (ok && !failed) return;
        if (count_++ != 0) return;
        const auto result = failed ? kv::TVarResult::VResultToVarResult(value) : nullptr;
        std::cerr << call_ << ": " << (result ? result->Message + " " + result->NativeMessage : "unexpected answer")
                  << "\n";
    }
    // Any failure discards the benchmark's timing, naming the call.
    void finish(benchmark::State& state) const
    {
        if (count_ != 0) state.SkipWithError(call_);
    }

private:
    const char* call_;
    std::size_t count_ = 0;
};

// Runs the SQL through a command and returns its recordset; callers check it for null or end
// before reading.
kv::RecordsetRef Query(kv::Connection& c, const std::string& sql)
{
    kv::Command command(c, sql);
    return command.Execute();
}

// Inserts 21 options: a root at level 0, a folder at level 1 under it, and 19 programs at level 2
// under the folder, ordered 1 to 19.
void AddSmallModule(kv::Connection& c)
{
    const std::string module = std::to_string(kModule);
    // Options without a program get a null NombreExe and the module's own description; programs
    // get "pequeno.exe" and a numbered description.
    const auto option = [&](std::int32_t id, kv::Variant parent, std::int32_t level, std::int32_t order, bool leaf) {
        const Variant row[] = {Variant(id), parent, Variant(leaf ? "Opción " + std::to_string(id) : "Módulo pequeño"),
                               leaf ? Variant("pequeno.exe") : Variant::null(), Variant(level), Variant(order),
                               Variant(leaf ? "S" : "N")};
        c.Execute("INSERT INTO OpcionMenu (IdOpcionMenu, IdOpcionMenuPadre, DescripcionMenu, NombreExe, DirectorioExe, "
                  "NumeroModulo, Nivel, OrdenEnNivel, EsVisible, EsUltimoNodo, SoportaHTML) VALUES (?, ?, ?, ?, 'BIN', " +
                      module + ", ?, ?, 'S', ?, 'S')",
                  row);
        // Each option's process number follows its id. 64001 maps to 64979, and the first program,
        // 64003, maps to 64981, which is kFirstProcess + 2, the process the fixture checks.
        const Variant access[] = {Variant(kAccessAttribute), Variant(id), Variant(kFirstProcess + id - kFirstOption)};
        c.Execute("INSERT INTO AtributoMenu (IdAtributo, IdOpcionMenu, NumeroAtributo) VALUES (?, ?, ?)", access);
    };
    option(kFirstOption, Variant::null(), 0, 1, false);
    option(kFirstOption + 1, Variant(kFirstOption), 1, 1, false);
    for (int leaf = 1; leaf < kMenuEntries; ++leaf) option(kFirstOption + 1 + leaf, Variant(kFirstOption + 1), 2, leaf, true);
    // Gives every role named Operador each attribute of this module's options, crossing Rol with
    // the module's AtributoMenu rows.
    c.Execute("INSERT INTO RolAtributo (IdRol, IdAtributo, IdOpcionMenu) SELECT r.IdRol, a.IdAtributo, a.IdOpcionMenu "
              "FROM Rol r, AtributoMenu a JOIN OpcionMenu o ON o.IdOpcionMenu = a.IdOpcionMenu "
              "WHERE r.NombreRol = 'Operador' AND o.NumeroModulo = " + module);
}

// The company database: the status check finds it sound.
void GiveCompanyADatabase(kv::Connection& c, std::int32_t companyId, const fs::path& file)
{
    fs::create_directories(file.parent_path());
    {
        kv::Connection company(kv::DatabaseType::SQLITE, "Data Source=" + file.string());
        company.Open();
        kv::dbstatus::WriteDatabaseStatus(company, 'Z');
        company.Close();
    }
    const Variant row[] = {Variant(file.string()), Variant(companyId)};
    // The dictionary row now names the SQLite file as the company's database.
    c.Execute("UPDATE Empresa SET TipoBD = 'SQLITE', NombreBD = ? WHERE IdEmpresa = ?", row);
}

// ---- The calls ------------------------------------------------------------------------------------

struct SignOnAnswer {
    // The out-parameters of Login, in its order.
    Variant ok, descriptor, total, talvo, custom, value;
};

SignOnAnswer Login(kv::ObjectHandle& session, const SignOnFixture& f, const std::string& user,
                   const std::string& company, const std::string& terminal)
{
    SignOnAnswer a;
    // The dynamic_cast to a reference throws std::bad_cast if the object lacks the interface.
    session.call([&](kv::ServerObject& object) {
        dynamic_cast<kv::objects::ITalvoSession&>(object).Login(f.installation, user, f.password, terminal, company, a.ok,
                                                                a.descriptor, a.total, a.talvo, a.custom, a.value);
    });
    return a;
}

// Shared by every Login benchmark, so terminal names never repeat within the process. The first
// call takes user 0 on BENCH-1 and the 200th takes user 199 on BENCH-200; the 201st takes user 0
// again on BENCH-201.
std::size_t terminals = 0;   // sign-ons made so far, each from a terminal of its own

// A new terminal each time: every call is a first sign-on that adds a session. The users take turns.
void BM_Login(benchmark::State& state, std::shared_ptr<kv::ComPlusHost> host, SignOnFixture f, bool withCompany)
{
    auto session = host->createHandle(kv::objects::ProgId_TalvoSession);
    Failures failures("Login");
    for (auto _ : state) {
        const SignOnUser& user = f.signOns[terminals % f.signOns.size()];
        // Without a company, the sign-on gets an empty company name.
        const SignOnAnswer a = Login(*session, f, user.domainUser, withCompany ? user.company : std::string(),
                                     "BENCH-" + std::to_string(++terminals));
        // A sign-on counts only when it answers true with a descriptor and no error result.
        failures.check(a.ok.toBool() && !a.descriptor.isEmpty(), a.value);
    }
    failures.finish(state);
}

// The same sign-on with the company database checked at every one (no sound verdict kept): the
// baseline of the kept verdict.
void BM_LoginCheckingEachTime(benchmark::State& state, std::shared_ptr<kv::ComPlusHost> host, SignOnFixture f)
{
    // The setting is written before the run and removed after it, so the other benchmarks keep the
    // default.
    kv::IniFile settings(kv::objects::ObjectSettingsPath());
    settings.writeString("Vostrel", "CompanyStatusKept", "0");
    BM_Login(state, std::move(host), std::move(f), true);
    settings.deleteKey("Vostrel", "CompanyStatusKept");
}

void BM_ValidateUserPassWord(benchmark::State& state, SignOnFixture f)
{
    // Opened once per run outside the loop, so only the reads are timed.
    TTalvo_DictionaryMtsR module(f.installation);
    Failures failures("ValidateUserPassWord");
    for (auto _ : state) {
        bool valid = false;
        Variant value;
        module.ValidateUserPassWord(f.domainUser, f.password, valid, value);
        failures.check(valid, value);
    }
    failures.finish(state);
}

void BM_RolesReader(benchmark::State& state, SignOnFixture f)
{
    TTalvo_DictionaryMtsR module(f.installation);
    Failures failures("GetRolesByUserIdCompanyId");
    for (auto _ : state) {
        Variant data, value;
        module.GetRolesByUserIdCompanyId(f.userId, f.companyId, data, value);
        const kv::RecordsetRef rows = kv::VarToRecordsetRef(data);
        // The Operador must have exactly one role in that company.
        failures.check(rows && rows->RecordCount() == 1, value);
    }
    failures.finish(state);
}

void BM_CompanyDatabaseCheck(benchmark::State& state, std::string connection)
{
    // The connection string is fetched at registration, so only the check itself is timed.
    for (auto _ : state) kv::TKvVelmorDBStatus::CheckDatabase(connection);
}

void BM_CanI(benchmark::State& state, std::shared_ptr<kv::ComPlusHost> host, std::string descriptor,
             std::int32_t process)
{
    auto session = host->createHandle(kv::objects::ProgId_TalvoSession);
    Failures failures("CanI");
    for (auto _ : state) {
        bool ok = false;
        Variant value;
        session->call([&](kv::ServerObject& object) {
            dynamic_cast<kv::objects::ITalvoSecurity&>(object).CanI(descriptor, process, ok, value);
        });
        failures.check(ok, value);
    }
    failures.finish(state);
}

bool IsMenu(const Variant& items)
{
    // A null recordset is not a menu; a menu has exactly kMenuEntries rows.
    const kv::RecordsetRef rows = kv::VarToRecordsetRef(items);
    return rows && rows->RecordCount() == kMenuEntries;
}

void BM_GetMenuItems(benchmark::State& state, std::shared_ptr<kv::ComPlusHost> host, std::string descriptor,
                     std::int32_t module)
{
    auto session = host->createHandle(kv::objects::ProgId_TalvoSession);
    Failures failures("GetMenuItems");
    for (auto _ : state) {
        Variant items, value;
        session->call([&](kv::ServerObject& object) {
            dynamic_cast<kv::objects::ITalvoSession&>(object).GetMenuItems(descriptor, module, Variant(), false, items,
                                                                           value);
        });
        failures.check(IsMenu(items), value);
    }
    failures.finish(state);
}

// What the session's GetMenuItems reads: the installation's module list, then the menu.
void BM_MenuReads(benchmark::State& state, SignOnFixture f, std::string terminal)
{
    TTalvo_DictionaryMtsR module(f.installation);
    const std::string user = f.domainUser.substr(f.domainUser.find('\\') + 1);
    Failures failures("GetMenuItems reader");
    for (auto _ : state) {
        Variant items, value;
        // Inside the loop because the session's GetMenuItems reads the module list on each call
        // too.
        const std::string modules = kv::system::InstallationModules(module);
        module.GetMenuItems(user, f.company, terminal, f.userId, f.companyId, f.module, Variant(), false, modules, items,
                            value);
        failures.check(IsMenu(items), value);
    }
    failures.finish(state);
}

// The company's connection string as the data object gives it to a session of the company.
std::string CompanyConnection(kv::ObjectHandle& session, const std::string& descriptor, std::int32_t companyId)
{
    std::string plain, shaped;
    Variant value;
    session.call([&](kv::ServerObject& object) {
        dynamic_cast<kv::objects::ITalvoSecurity&>(object).GetDbConnectionsByCompanyId(descriptor, companyId, plain,
                                                                                      shaped, value);
    });
    // A failed result or an empty string stops registration with an exception.
    if (kv::IsFailedVResult(value) || plain.empty()) throw std::runtime_error("no connection string for the company");
    return plain;
}

} // namespace

SignOnFixture AddSignOnFixture(kv::Connection& c, const fs::path& folder, const std::string& installation,
                               const std::string& encipheredPassword)
{
    SignOnFixture f;
    f.installation = installation;
    f.password = encipheredPassword;
    f.module = kModule;
    f.process = kFirstProcess + 2;   // the first program below the folder
    AddSmallModule(c);
    // An Operador in one of the companies, for CanI and GetMenuItems; then other users with a
    // password, each with the first enabled company it may open.
    const std::string from =
        " FROM Permiso p JOIN Usuario u ON u.IdUsuario = p.IdUsuario JOIN Rol r ON r.IdRol = p.IdRol "
        "JOIN Empresa e ON e.IdEmpresa = p.IdEmpresa JOIN DominioCuenta d ON d.IdDominioCuenta = u.IdDominioCuenta "
        "WHERE u.UsuarioDeRed = 'N' AND e.Habilita = 'S' ";
    // The lowest-numbered non-network user with the Operador role in an enabled company. Only the
    // first row is used, so if that user has several such companies, the first one returned is
    // taken.
    const kv::RecordsetRef first =
        Query(c, "SELECT p.IdUsuario, u.NombreUsuario, d.NombreDominioCuenta, p.IdEmpresa" + from +
                     "AND r.NombreRol = 'Operador' ORDER BY p.IdUsuario");
    if (!first || first->Eof()) throw std::runtime_error("no user with the Operador role in an enabled company");
    f.userId = first->Value("IdUsuario").toInt32();
    f.companyId = first->Value("IdEmpresa").toInt32();
    // Every other user appears once, with the lowest-numbered enabled company it holds a
    // permission in; rows come in user order.
    const kv::RecordsetRef others =
        Query(c, "SELECT p.IdUsuario, u.NombreUsuario, d.NombreDominioCuenta, MIN(p.IdEmpresa) AS IdEmpresa" + from +
                     "AND p.IdUsuario <> " + std::to_string(f.userId) +
                     " GROUP BY p.IdUsuario, u.NombreUsuario, d.NombreDominioCuenta ORDER BY p.IdUsuario");
    std::map<std::int32_t, std::string> companies;   // id -> name, each given a database once
    const auto take = [&](kv::Recordset& row) {
        const std::int32_t companyId = row.Value("IdEmpresa").toInt32();
        if (!companies.count(companyId)) {
            const kv::RecordsetRef name =
                Query(c, "SELECT NombreEmpresa FROM Empresa WHERE IdEmpresa = " + std::to_string(companyId));
            companies[companyId] = kv::VarToStr(name->Value("NombreEmpresa"));
            GiveCompanyADatabase(c, companyId, folder / "Empresas" / ("empresa-" + std::to_string(companyId) + ".sqlite"));
        }
        f.signOns.push_back({kv::VarToStr(row.Value("NombreDominioCuenta")) + "\\" + kv::VarToStr(row.Value("NombreUsuario")),
                             companies[companyId]});
    };
    // The Operador goes first, so signOns[0] also supplies the fixture's domainUser and company.
    take(*first);
    // Stops at 200 users; fewer than that throws below.
    for (; others && !others->Eof() && f.signOns.size() < kSignOnUsers; others->MoveNext()) take(*others);
    if (f.signOns.size() < kSignOnUsers) throw std::runtime_error("too few users with a password and a company");
    f.domainUser = f.signOns.front().domainUser;
    f.company = f.signOns.front().company;
    return f;
}

void RegisterSignOnBenchmarks(std::shared_ptr<kv::ComPlusHost> host, const SignOnFixture& f)
{
    // The session CanI and GetMenuItems name, with the program registered as it starts.
    auto session = host->createHandle(kv::objects::ProgId_TalvoSession);
    // One sign-on on terminal BENCH-MENU, whose descriptor CanI and GetMenuItems reuse; MenuReads
    // names the same terminal.
    const SignOnAnswer signedOn = Login(*session, f, f.domainUser, f.company, "BENCH-MENU");
    if (!signedOn.ok.toBool()) throw std::runtime_error("the bench session could not sign on");
    const std::string descriptor = kv::VarToStr(signedOn.descriptor);
    Variant registered;
    session->call([&](kv::ServerObject& object) {
        dynamic_cast<kv::objects::ITalvoSession&>(object).RegisterApp(descriptor, f.process, registered);
    });
    // An empty value means the registration succeeded; anything else stops the registration of the
    // benchmarks.
    if (!registered.isEmpty()) throw std::runtime_error("the bench program could not register");

    // Each benchmark reports in microseconds, the unit the lines of PrintSignOnSummary use.
    const auto microseconds = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); };
    // RegisterBenchmark keeps copies of the extra arguments and passes them on every run; each
    // benchmark makes its own session handle.
    microseconds(benchmark::RegisterBenchmark("LoginWithoutCompany", BM_Login, host, f, false));
    microseconds(benchmark::RegisterBenchmark("LoginWithCompany", BM_Login, host, f, true));
    microseconds(benchmark::RegisterBenchmark("LoginWithCompanyCheckedEachTime", BM_LoginCheckingEachTime, host, f));
    microseconds(benchmark::RegisterBenchmark("ValidateUserPassWord", BM_ValidateUserPassWord, f));
    microseconds(benchmark::RegisterBenchmark("RolesReader", BM_RolesReader, f));
    // CompanyConnection runs now, before any benchmark, so fetching the string stays out of the
    // timings.
    microseconds(benchmark::RegisterBenchmark("CompanyDatabaseCheck", BM_CompanyDatabaseCheck,
                                              CompanyConnection(*session, descriptor, f.companyId)));
    microseconds(benchmark::RegisterBenchmark("CanI", BM_CanI, host, descriptor, f.process));
    microseconds(benchmark::RegisterBenchmark("GetMenuItems", BM_GetMenuItems, host, descriptor, f.module));
    microseconds(benchmark::RegisterBenchmark("MenuReads", BM_MenuReads, f, std::string("BENCH-MENU")));
}

// Each line appears only when the benchmarks it names ran. The session's own work is the Login
// time minus the password check alone: 420 us and 150 us give 270 us. FrameCall comes from the
// other benchmarks sharing this map.
void PrintSignOnSummary(const std::map<std::string, double>& t)
{
    const auto has = [&](const char* name) { return t.count(name) != 0; };
    std::cout << std::fixed << std::setprecision(1);
    if (has("ValidateUserPassWord")) {
        const double password = t.at("ValidateUserPassWord");
        for (const char* login : {"LoginWithoutCompany", "LoginWithCompany"}) {
            if (!has(login)) continue;
            std::cout << login << ": " << t.at(login) << " us, of which the password check " << password
                      << " us; the session's own work " << t.at(login) - password << " us (aim 500 us)\n";
        }
    }
    if (has("LoginWithCompany") && has("LoginWithCompanyCheckedEachTime"))
        std::cout << "LoginWithCompany keeps a sound company verdict a few seconds: " << t.at("LoginWithCompany")
                  << " us against " << t.at("LoginWithCompanyCheckedEachTime") << " us checking at every sign-on\n";
    if (has("LoginWithCompany") && has("RolesReader") && has("CompanyDatabaseCheck"))
        std::cout << "LoginWithCompany also reads the user's roles (" << t.at("RolesReader")
                  << " us alone) and checks the company database (" << t.at("CompanyDatabaseCheck") << " us alone)\n";
    if (has("CanI")) {
        std::cout << "CanI: " << t.at("CanI") << " us (aim 20 us)";
        if (has("FrameCall")) std::cout << "; a session call that reads nothing (GetUserName) " << t.at("FrameCall") << " us";
        std::cout << "\n";
    }
    // The ratio is printed with two decimals: 600 us over 400 us prints 1.50x.
    if (has("GetMenuItems") && has("MenuReads"))
        std::cout << "GetMenuItems, " << kMenuEntries << " entries: " << t.at("GetMenuItems") << " us against its reads "
                  << t.at("MenuReads") << " us (" << std::setprecision(2) << t.at("GetMenuItems") / t.at("MenuReads")
                  << "x; aim 500 us)\n";
}

} // namespace objectsbench
