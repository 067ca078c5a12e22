/*
 * Implements the menu adapter over a log-on session it owns. Most calls pass straight to the
 * session (TLogueo) or to its log-on server, reached through Server(), which raises when no
 * session is signed on. The module list is built lazily on the first GetModules from the company
 * view's module rows, filtered by IsModuleShown, and each module gets a menu tree when a factory
 * is set. A successful ChangeCompany and the destructor free the list, emptying each tree's node
 * records first, so the next GetModules rebuilds it.
 */
#include "launcher/core/MenuAdapterTalvo.h"

#include "launcher/core/MenuAdapterTalvoObjects.h"
#include "platform/log/TLogFile.h"
#include "platform/postupdate/PostUpdate.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/Recordset.h"
#include "runtime/delphi/Delphi.h"

namespace kv::launcher {

namespace {

// The post-update task kind of the platform's own key of the installation.
constexpr int PlatformTaskKind = 1;

// The system-info client of the session's installation; GetSystemDir and GetWorkingDir read their
// folders from it rather than from the log-on server.
std::shared_ptr<sysinfo::TSysClient> LauncherClient(const TLogueo& logueo)
{
    return sysinfo::TKvSysInfoGateWay::SysClient(logueo.InstallationId());
}

} // namespace

TMenuAdapterTalvo::TMenuAdapterTalvo(std::unique_ptr<TLogueo> logueo) : logueo_(std::move(logueo)) {}

TMenuAdapterTalvo::~TMenuAdapterTalvo()
{
    // A failure while freeing the list is logged rather than thrown out of the destructor, so the
    // session below is still reset.
    try {
        FreeModuleList();
    } catch (const std::exception& error) {
        LogFile().WriteException(ltFail, "TMenuAdapterTalvo.Destroy", error);
    }
    logueo_.reset();   // signs off
}

logon::ILogOn& TMenuAdapterTalvo::Server() const
{
    const auto& server = logueo_->Server();
    if (!server) throw Exception("No hay una sesión iniciada con el servidor de logueo");
    return *server;
}

std::shared_ptr<logon::ILogOnCompany> TMenuAdapterTalvo::CompanyObject() const
{
    auto company = Server().GetCompany();
    if (!company) throw Exception("El servidor de logueo no tiene empresa: no hay una sesión iniciada");
    return company;
}

std::string TMenuAdapterTalvo::GetInstallationId() { return Server().GetInstallationId(); }
std::string TMenuAdapterTalvo::GetPlatformVersion() { return Server().GetPlatformVersion(); }
std::string TMenuAdapterTalvo::GetServerName() { return Server().GetServerName(); }
std::string TMenuAdapterTalvo::GetSystemDir() { return LauncherClient(*logueo_)->SystemDir(); }
std::string TMenuAdapterTalvo::GetProgramFolder() { return Server().GetProgramFolder(); }
std::string TMenuAdapterTalvo::GetWorkingDir() { return LauncherClient(*logueo_)->WorkingDir(); }

std::shared_ptr<IUserAdapter> TMenuAdapterTalvo::GetUser()
{
    if (!user_) {
        Server();   // a view needs a server to ask
        // Made once and kept: later calls return this same view, even after ChangeCompany or
        // Reconnect.
        user_ = std::make_shared<TUserAdapterTalvo>(logueo_->Server());
    }
    return user_;
}

std::shared_ptr<ICompanyAdapter> TMenuAdapterTalvo::GetCompany()
{
    if (!company_) {
        // Server() is called only to raise when there is no session before the view is made; its
        // result is dropped.
        Server();
        company_ = std::make_shared<TCompanyAdapterTalvo>(logueo_->Server());
    }
    return company_;
}

bool TMenuAdapterTalvo::LogOn() { return logueo_->LogOnDefault(-1, -1); }
std::shared_ptr<logon::ILogOnSession> TMenuAdapterTalvo::GetSession() { return Server().GetSession(); }

void TMenuAdapterTalvo::RunProgram(const std::string& programFile, const std::string& parameters,
                                   std::int32_t itemNumber, bool searchMode, std::int32_t processNumber)
{
    logueo_->RunProgram(programFile, parameters, itemNumber, searchMode, processNumber);
}

std::string TMenuAdapterTalvo::BuildCommandLine(const std::string& parameters, std::int32_t itemNumber,
                                                bool searchMode, std::int32_t processNumber)
{
    return logueo_->BuildCommandLine(parameters, itemNumber, searchMode, processNumber);
}

std::int32_t TMenuAdapterTalvo::ShowMessage(std::int32_t owner, const std::string& text, const std::string& caption,
                                            std::int32_t flags)
{
    return logueo_->ShowPlainMessageBox(owner, text, caption, flags);
}

bool TMenuAdapterTalvo::IsSignOnEnded() { return logueo_->ExitFlag(); }

std::string TMenuAdapterTalvo::GetModuleHelpFile(std::int32_t moduleNumber)
{
    return CompanyObject()->HelpFileName(0, moduleNumber);
}

bool TMenuAdapterTalvo::ChangePassword(const std::string& oldPassword, const std::string& newPassword)
{
    auto user = Server().GetUser();
    if (!user) throw Exception("El servidor de logueo no tiene usuario: no hay una sesión iniciada");
    return user->ChangePassword(oldPassword, newPassword);
}

void TMenuAdapterTalvo::Reconnect() { Server().Reconnect(); }

bool TMenuAdapterTalvo::ChangeCompany(std::int32_t companyId, std::string& message)
{
    // Only a change the server accepted drops the module list, so the next GetModules reads the
    // new company's modules; the user and company views are kept.
    const bool changed = Server().ChangeCompany(companyId, message);
    if (changed) FreeModuleList();
    return changed;
}

void TMenuAdapterTalvo::SetMenuTreeFactory(MenuTreeFactory factory) { treeFactory_ = std::move(factory); }

void TMenuAdapterTalvo::DeleteObsoleteFiles(const std::string& programVersion)
{
    // Keyed by the platform's task kind and the installation id the server reports.
    DeleteObsoleteFilesOnce(PlatformTaskKind, Server().GetInstallationId(), programVersion);
}

TModuleList& TMenuAdapterTalvo::GetModules()
{
    // Built once and kept until FreeModuleList. A build that fails partway still leaves its
    // partial list in place, and it is not retried until the list is freed.
    if (!modules_) {
        modules_ = std::make_unique<TModuleList>();
        BuildModuleList(*modules_);
    }
    return *modules_;
}

// Any failure ends the walk: the list keeps the modules read so far, and the log says why.
void TMenuAdapterTalvo::BuildModuleList(TModuleList& list)
{
    try {
        const RecordsetRef rows = VarToRecordsetRef(GetCompany()->ModulesRecordset());
        // A missing or closed recordset leaves the list empty.
        if (!rows || rows->State() != adStateOpen) return;
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
            const std::int32_t number = rows->Value("NumeroModulo").toInt32();
            // IsModuleShown takes the index within the suite: module 10005 is asked as 5.
            if (!IsModuleShown(number - 10000)) continue;
            const Variant description = rows->Value("DescripcionMenu");
            auto module = std::make_unique<TModuleObject>(
                RemoveAmpersands(description.isNull() ? std::string() : description.toString()), std::string(), number);
            if (treeFactory_) module->MenuTree = treeFactory_(*module);
            // Keyed by the module number in decimal, the same key LoadModuleMenu looks up with
            // IntToStr.
            list.Add(IntToStr(number), std::move(module));
        }
    } catch (const std::exception& error) {
        LogFile().WriteException(ltFail, "TMenuAdapterTalvo.GetModules", error);
    }
}

// The trees are emptied record by record before they go, as a view that outlives its records
// must never show a freed one.
void TMenuAdapterTalvo::FreeModuleList()
{
    if (!modules_) return;
    for (std::size_t i = 0; i < modules_->Count(); ++i) {
        TModuleObject& module = modules_->Objects(i);
        if (!module.MenuTree) continue;
        IMenuTree& tree = *module.MenuTree;
        tree.BeginUpdate();
        // Counts down from the last node; the test `node-- > 0` ends the loop without unsigned
        // wrap-around when Count is 0.
        for (std::size_t node = tree.Count(); node-- > 0;)
            tree.Node(node).TakeData();
        tree.Clear();
        tree.EndUpdate();
        // The module drops its tree only after the tree has been emptied.
        module.MenuTree.reset();
    }
    modules_.reset();
}

} // namespace kv::launcher
