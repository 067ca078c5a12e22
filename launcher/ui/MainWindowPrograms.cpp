// The main window's sibling programs: the administrator, the dashboard's programs, the live client,
// the automation tools, the indicator configuration tool, the configuration applet and the
// on-screen keyboard, each with the arguments its program expects.

#include "launcher/ui/TfrmMenuKovex.h"

#include "dashboard/viewer/SiblingPrograms.h"
#include "dashboard/viewer/TVisorIndicadores.h"
#include "launcher/core/ProgramWindows.h"
#include "launcher/core/RunProgram.h"
#include "launcher/core/TAdministraProcesos.h"
#include "launcher/ui/KeyboardLauncher.h"
#include "launcher/ui/NewAction.h"
#include "platform/crypto/EncryptText.h"
#include "platform/db/HexText.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/ShellExecute.h"
#include "runtime/text/Text.h"

#include <QAction>

#include <algorithm>

namespace kv::launcher {

namespace {

// The suite's sibling programs. The administrator and the dashboard's two programs are found by the
// adapter's RunProgram like the module programs; the others are started from the system folder.
constexpr const char* AdministratorProgram = "kvadministrador";
constexpr const char* DashboardViewerClient = "kvtablero-cliente";
constexpr const char* LiveClient = "kvlive";
constexpr const char* ListingAutomation = "kvautomatizador-listados";
constexpr const char* TransferAutomation = "kvautomatizador-transferencias";

// A field of a sibling's command line. The programs split it with quotes as the only grouping, so a
// quote inside a value could not travel: it is dropped rather than letting the value end early and
// become further arguments.
std::string QuotedField(std::string text)
{
    std::erase(text, '"');
    return QuoteParam(text);
}

std::string InFolder(const std::string& folder, const std::string& file)
{
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + file;
    return folder + "/" + file;
}

} // namespace

void TfrmMenuKovex::CreateProgramActions()
{
    actAdministrador = NewAction(this, "actAdministrador", QStringLiteral("Administrador"));
    connect(actAdministrador, &QAction::triggered, this, [this] {
        RunGuarded([this] { adapter_->RunProgram(AdministratorProgram, "0 0 " + adapter_->GetUser()->UserName(), 0, false, 0); });
    });
    actAdminTableroControl = NewAction(this, "actAdminTableroControl", QStringLiteral("&Administrador del Tablero"));
    connect(actAdminTableroControl, &QAction::triggered, this, [this] {
        RunGuarded([this] { adapter_->RunProgram(std::string(dashboard::kAdministrationTool), "", 0, false, 0); });
    });
    actVisorTableroControl = NewAction(this, "actVisorTableroControl", QStringLiteral("&Tablero de Control (F8)"));
    connect(actVisorTableroControl, &QAction::triggered, this, [this] {
        RunGuarded([this] { adapter_->RunProgram(std::string(dashboard::kDashboardViewerTool), "", 0, false, 0); });
    });

    connect(actMarvik, &QAction::triggered, this,
            [this] { RunGuarded([this] { RunOrRaiseClient(DashboardViewerClient, ClientParameters()); }); });
    actBrumoLive = NewAction(this, "actBrumoLive", QStringLiteral("Live"));
    actBrumoLive->setToolTip(QStringLiteral("Brumo Live"));
    actBrumoLive->setShortcut(QKeySequence(Qt::Key_F7));
    connect(actBrumoLive, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            const std::string company = text::trim(adapter_->GetCompany()->CompanyId());
            RunOrRaiseClient(LiveClient, ClientParameters() + " " + company);
        });
    });

    actAutomatizadorListados = NewAction(this, "actAutomatizadorListados", QStringLiteral("Automatizador de Listados"));
    connect(actAutomatizadorListados, &QAction::triggered, this,
            [this] { RunGuarded([this] { RunAutomation(ListingAutomation); }); });
    actAutomatizadorTransferencias =
        NewAction(this, "actAutomatizadorTransferencias", QStringLiteral("Automatizador de Transferencias"));
    connect(actAutomatizadorTransferencias, &QAction::triggered, this,
            [this] { RunGuarded([this] { RunAutomation(TransferAutomation); }); });

    actConfigMisIndicadores = NewAction(this, "actConfigMisIndicadores", QStringLiteral("Configurar panel de indicadores"));
    connect(actConfigMisIndicadores, &QAction::triggered, this,
            [this] { RunGuarded([this] { RunIndicatorConfiguration(); }); });
    actRefreshMisIndicadores = NewAction(this, "actRefreshMisIndicadores", QStringLiteral("Actualizar panel de indicadores"));
    connect(actRefreshMisIndicadores, &QAction::triggered, this, [this] {
        if (visor_) visor_->Refresh(true);
    });

    actVerControlPanel = NewAction(this, "actVerControlPanel", QStringLiteral("Configuración de los sistemas instalados "));
    actVerControlPanel->setVisible(false);
    connect(actVerControlPanel, &QAction::triggered, this, [this] { RunGuarded([this] { RunControlPanel(); }); });

    actVerTeclado = NewAction(this, "actVerTeclado", QStringLiteral("Mostrar teclado"));
    actVerTeclado->setVisible(false);
    connect(actVerTeclado, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (!processes_) processes_ = std::make_unique<TAdministraProcesos>();
            // The keyboard is the platform's own program: it lives in the platform client's folder.
            processes_->StartFolder =
                sysinfo::TKvSysInfoGateWay::SysPlatformClientNewInstance()->CommonFilesKovexClient();
            ShowKeyboard(*processes_);
        });
    });
}

// The clients' arguments: a blank in quotes, 1 and the user's name.
std::string TfrmMenuKovex::ClientParameters()
{
    return "\" \" 1 " + text::trim(adapter_->GetUser()->UserName());
}

// A client already running is brought to the front; otherwise it starts from the system folder.
void TfrmMenuKovex::RunOrRaiseClient(const std::string& program, const std::string& parameters)
{
    if (const auto window = FindProgramWindow(program); window && ActivateProgramWindow(*window)) return;
    StartSibling(program, parameters, os::ShowNormal);
}

void TfrmMenuKovex::RunAutomation(const std::string& program)
{
    const std::string user = text::trim(adapter_->GetUser()->CommandLineUser());
    StartSibling(program,
                 QuoteParam(" ") + " " + QuoteParam(" ") + " " + QuotedField(user) + adapter_->GetCompany()->CompanyId(),
                 os::ShowNormal);
}

// The tool signs on to the dashboard service itself: the password travels only in the form the
// service decrypts (EncryptText under the sibling key), never in the clear. It is started as the
// indicator panel starts it, from the same file, with its arguments as a vector.
void TfrmMenuKovex::RunIndicatorConfiguration()
{
    const auto user = adapter_->GetUser();
    const auto company = adapter_->GetCompany();
    const std::string password = EncryptText(HexToText(user->EncryptedPassword()));
    const std::string folder = adapter_->GetSystemDir();
    const auto program = dashboard::programPath(dashboard::kConfigurationTool, folder);
    if (!dashboard::startSibling(program, {" ", " ", user->UserName(), company ? company->CompanyName() : "", password},
                                 folder))
        throw Exception("Fallo al Ejecutar el Programa \r\n" + program.string());
}

void TfrmMenuKovex::RunControlPanel()
{
    if (!controlPanel_.empty()) StartSibling(controlPanel_, "", os::ShowHide);
}

// Started through the shell start from the system folder (a missing program goes to the update
// administrator). A failure names the program only: the arguments may hold a password.
void TfrmMenuKovex::StartSibling(const std::string& program, const std::string& parameters, int showMode)
{
    const std::string folder = adapter_->GetSystemDir();
    const std::string file = program.find_first_of("/\\") == 0 ? program : InFolder(folder, program);
    const std::intptr_t result = ShellExecuteProgram(static_cast<std::intptr_t>(winId()), "open", file,
                                                     adapter_->GetInstallationId(), showMode, folder, parameters);
    if (result <= 32)
        throw Exception("Fallo al Ejecutar el Programa \r\n" + file + "\r\n" + ShellResultDetail(result));
}

// The configuration applet named by the installation's settings; without one its action hides.
void TfrmMenuKovex::ShowControlPanel()
{
    controlPanel_.clear();
    try {
        if (options_.controlPanelProgram) controlPanel_ = text::trim(options_.controlPanelProgram(adapter_->GetInstallationId()));
    } catch (...) {
        // An unreadable setting hides the action like a missing one.
    }
    actVerControlPanel->setVisible(!controlPanel_.empty());
}

} // namespace kv::launcher
