#include "launcher/app/QuendalMain.h"

#include "dashboard/viewer/TVisorIndicadores.h"
#include "launcher/app/CommandLinePassword.h"
#include "launcher/app/InstallationChoice.h"
#include "launcher/app/SessionWatch.h"
#include "launcher/app/StopSignalNotifier.h"
#include "launcher/app/TQuendalApplication.h"
#include "launcher/app/WidgetExceptionSender.h"
#include "launcher/core/EarlyFailureNotice.h"
#include "launcher/core/LostConnection.h"
#include "launcher/core/TLogueo.h"
#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/MessageBoxService.h"
#include "launcher/ui/TKvFrmTransient.h"
#include "launcher/ui/TalvoMessageBox.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "platform/app/TKvApplication.h"
#include "platform/except/THandlerClientException.h"
#include "uikit/grid/GridExceptions.h"
#include "uikit/translate/components/ComponentTranslators.h"
#include "uikit/translate/components/QtCatalogue.h"
#include "uikit/translate/country/TTalvoTranslator.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace kv::launcher {
namespace {

constexpr const char* StartingTitle = "Iniciando...";
// How often the window asks whether its session is still there, and how long the notice that it
// is gone stays before the window goes by itself.
constexpr std::chrono::seconds SessionCheckInterval{2};
constexpr std::chrono::seconds LostSessionNoticeTime{10};
constexpr int LostSessionExitCode = 1;

// What the main window reads of the parameters: parameter 6 only as a module number, so a password
// goes on as "()" and lives nowhere but in the log-on session.
std::vector<std::string> WindowParameters(std::vector<std::string> parameters)
{
    if (parameters.size() >= PasswordParameter && IsPasswordParameter(parameters[PasswordParameter - 1]))
        parameters[PasswordParameter - 1] = "()";
    return parameters;
}

std::string Parameter(const std::vector<std::string>& parameters, std::size_t number)
{
    return number >= 1 && number <= parameters.size() ? parameters[number - 1] : std::string();
}

void ShowPlainBox(const std::string& text)
{
    MessageBoxService::Show(nullptr, text, QApplication::applicationDisplayName().toStdString(), 0);
}

void ConnectHandler(THandlerClientException& handler, TfrmMenuKovex& window)
{
    QPointer<TfrmMenuKovex> shown(&window);
    handler.OnShowResult = [shown](THandlerClientException&, const TVarResult& result) {
        if (shown) shown->ShowResultError(result);
    };
    handler.OnMessageBox = [](WindowHandle owner, const std::string& text, const std::string& caption, int style) {
        return MessageBoxService::Show(MessageBoxService::OwnerWidget(static_cast<std::int64_t>(owner)), text, caption,
                                       style);
    };
    handler.OnBringToFront = [](WindowHandle owner) {
        if (QWidget* widget = MessageBoxService::OwnerWidget(static_cast<std::int64_t>(owner))) {
            widget->raise();
            widget->activateWindow();
            widget->setFocus();
        }
    };
}

// The "Mis Indicadores" viewer of the installation's dashboard service, for the user and company
// signed on; its settings in the user's folder of the installation, its templates under the
// installation's configuration folder.
auto IndicatorViewerFactory(const InstallationFacts& facts)
{
    return [facts](QWidget* panel, IMenuPlatformAdapter& adapter) {
        const auto user = adapter.GetUser();
        const auto company = adapter.GetCompany();
        const std::string installationId = adapter.GetInstallationId();
        dashboard::VisorPaths paths{
            std::filesystem::path(TKvApplication::GetUserDataFolder(installationId, "")) / "DefConIM.ini",
            std::filesystem::path(facts.configDir) / "Plantillas de Tablero" / "Templates" / "VISORMENU"};
        auto viewer = std::make_unique<dashboard::TVisorIndicadores>(
            panel, facts.dashboardServer, installationId, user->UserName(), user->EncryptedPassword(),
            adapter.GetSystemDir(), company ? company->CompanyName() : std::string(), std::move(paths));
        viewer->SetCountry(facts.countryCustomization);   // the figures in the country's own way
        return viewer;
    };
}

// Steps 6 and 7: context help goes to the window's compiled help; failures that reach the loop go
// to the handler on the platform that has one.
void InstallApplicationHandlers(TQuendalApplication& application, THandlerClientException& handler,
                                TfrmMenuKovex* window, const std::function<void(std::string_view)>& step)
{
    application.SetHelpHandler([window](const std::string& file, std::int32_t context) {
        return CallHtmlHelp(window, file, HH_HELP_CONTEXT, static_cast<std::uintptr_t>(context)) != 0;
    });
    step("help handler");
    if (window->Adapter().IsTalvoPlatform()) {
        application.SetExceptionEvent([&handler](QObject* receiver, std::exception_ptr error) {
            WidgetExceptionSender sender(receiver);
            handler.HandleException(&sender, error);
        });
        step("exception event");
    }
    // The data grids catch what their handlers raise and pass it on the same way.
    uikit::SetGridExceptionHandler([&application](QObject* receiver, std::exception_ptr error) {
        application.HandleException(receiver, error);
    });
}

// A program the window started that fails at once (RunProgram's watch) is told in the session's
// message box. The notice comes from the thread that saw the program end: the box is queued to
// this thread. The guard takes the notice away before the window and the application go.
class EarlyFailureBoxes {
public:
    explicit EarlyFailureBoxes(TfrmMenuKovex& window)
    {
        SetEarlyFailureNotice([shown = QPointer<TfrmMenuKovex>(&window)](const std::string& text) {
            QMetaObject::invokeMethod(
                qApp,
                [shown, text] {
                    if (shown) shown->Adapter().ShowMessage(0, text, EarlyFailureCaption, EarlyFailureFlags);
                },
                Qt::QueuedConnection);
        });
    }
    ~EarlyFailureBoxes() { SetEarlyFailureNotice({}); }
    EarlyFailureBoxes(const EarlyFailureBoxes&) = delete;
    EarlyFailureBoxes& operator=(const EarlyFailureBoxes&) = delete;

private:
    static constexpr const char* EarlyFailureCaption = "Atención";
    static constexpr std::int32_t EarlyFailureFlags = 48;   // exclamation icon, "Aceptar"
};

// Step 8: a failure the sign-on raises is shown like any other and counts as a refusal.
bool SignOn(TfrmMenuKovex& window)
{
    try {
        return window.Adapter().LogOn();
    } catch (...) {
        TQuendalApplication::ShowException(std::current_exception());
        return false;
    }
}

// A window whose session is gone (its log-on server ended, and the session with it) can start
// nothing more: it says so and ends, when the notice is answered or by itself a little later, so
// that no window is left behind signed on to a session that no longer exists.
void EndForLostSession(TfrmMenuKovex& window)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Atención"),
                                QString::fromUtf8(LostConnectionNotice) + QStringLiteral(" Esta ventana se cierra."),
                                QMessageBox::Ok, &window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, [] { QApplication::exit(LostSessionExitCode); });
    QTimer::singleShot(LostSessionNoticeTime, box, [box] { box->done(QMessageBox::Ok); });
    box->show();
}

std::unique_ptr<SessionWatch> WatchTheSession(TfrmMenuKovex& window)
{
    const auto probe = [&window] {
        if (const auto& server = window.Adapter().GetLogOnSession().Server()) server->GetLogOnStatus();
    };
    return std::make_unique<SessionWatch>(probe, [&window] { EndForLostSession(window); }, SessionCheckInterval);
}

// Step 9 after a good sign-on: the layout, the window, the loop (skipped when SIGTERM came first).
int RunMessageLoop(TQuendalApplication& application, TfrmMenuKovex& window,
                   const std::function<void(std::string_view)>& step)
{
    QApplication::processEvents();
    window.LoadWindowLayout();
    step("layout");
    window.show();
    // Scripts and tests wait for this line to know the launcher is up.
    QTimer::singleShot(0, [] {
        std::printf("quendal: en marcha (pid %d)\n", static_cast<int>(::getpid()));
        std::fflush(stdout);
    });
    step("message loop");
    return StopSignalNotifier::Requested() ? 0 : application.exec();
}

} // namespace

int quendalMain(int argc, char** argv, StartUpDependencies dependencies)
{
    const std::function<void(std::string_view)> step = [&](std::string_view name) {
        if (dependencies.onStep) dependencies.onStep(name);
    };
    std::vector<std::string> parameters = TakeParameters(argc, argv);

    // 1. The application and its title.
    TQuendalApplication application(argc, argv);
    // The kit's component texts and Qt's own dialogs speak Spanish before the first window exists.
    translateComponentTexts();
    uikit::TTalvoTranslator::Initialize();
    installQtSpanishCatalogue(application);
    ScopedMessageBoxService boxes;
    RegisterTalvoMessageBox();
    QApplication::setApplicationDisplayName(StartingTitle);
    step("title");

    // 2. The installation and its client record; nothing else exists yet when either fails.
    std::string installation;
    InstallationFacts facts;
    try {
        installation = ChooseInstallation(Parameter(parameters, 1), dependencies.programFolder,
                                          dependencies.clientKeys);
        step("installation");
        facts = dependencies.readInstallation(installation);
        step("client record");
    } catch (const std::exception& e) {
        ShowPlainBox(e.what());
        return 1;
    }
    if (parameters.empty()) parameters.emplace_back();
    parameters[0] = installation;

    // 3. The splash, freed when the main window first shows.
    QPointer<TKvFrmTransient> splash = new TKvFrmTransient();
    // Only the main window keeps the program alive.
    splash->setAttribute(Qt::WA_QuitOnClose, false);
    splash->SetCountryCode(facts.countryCustomization);
    splash->SetSystemKind(facts.systemKind);
    splash->ShowSplash();
    step("splash");

    // 4. The client exception handler.
    THandlerClientException handler;
    handler.Key = installation;
    handler.User = Parameter(parameters, 3);
    handler.Company = Parameter(parameters, 4);
    step("exception handler");

    // 5. The main window, which makes the adapter and stays hidden.
    AdapterRequest request{dependencies.programFileName, QApplication::applicationDisplayName().toStdString(),
                           parameters};
    MenuWindowOptions options;
    options.adapterFactory = [&] { return dependencies.makeAdapter(request); };
    options.parameters = WindowParameters(parameters);
    options.modulesFactory = dependencies.modulesFactory;
    options.indicatorViewerFactory = IndicatorViewerFactory(facts);
    options.browserViewFactory = dependencies.browserViewFactory;
    options.showKeyboardSetting = dependencies.showKeyboardSetting;
    options.controlPanelProgram = dependencies.controlPanelProgram;
    if (dependencies.webSiteAddress)
        options.webSiteAddress = [site = dependencies.webSiteAddress, installation](const std::string& country) {
            return site(installation, country);
        };
    options.freeSplash = [splash] {
        // Gone from the screen at once; freed once the window's showing has returned.
        if (!splash) return;
        splash->hide();
        splash->deleteLater();
    };
    TfrmMenuKovex* window = nullptr;
    try {
        window = new TfrmMenuKovex(std::move(options));
    } catch (const std::exception& e) {
        delete splash;
        ShowPlainBox(e.what());
        return 1;
    }
    ConnectHandler(handler, *window);
    step("main window");

    // 6 and 7.
    InstallApplicationHandlers(application, handler, window, step);

    // SIGTERM ends the loop; the window then goes as at the end of any run (layout saved, signed
    // off) without asking.
    StopSignalNotifier stop([] { QApplication::exit(0); });

    // 8. The sign-on, under the splash.
    step("log on");
    const bool signedOn = SignOn(*window);

    // 9. The message loop after a good sign-on; otherwise the window goes unshown. A refused
    // sign-on (its message shown) ends the program with 1; one that the status ends silently (a
    // self-update started, a cancelled sign-on dialog) with 0.
    int exitCode = 0;
    if (signedOn) {
        EarlyFailureBoxes earlyFailures(*window);
        const std::unique_ptr<SessionWatch> sessionWatch = WatchTheSession(*window);
        exitCode = RunMessageLoop(application, *window, step);
    } else {
        exitCode = window->Adapter().IsSignOnEnded() ? 0 : 1;
        delete window;
        window = nullptr;
        step("window freed");
    }

    // 10. Clean-up.
    application.SetHelpHandler({});
    application.SetExceptionEvent({});
    uikit::SetGridExceptionHandler({});
    step("clean-up");
    delete window;
    delete splash;
    installation.clear();
    return exitCode;
}

} // namespace kv::launcher
