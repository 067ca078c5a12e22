// The main window's actions beyond its life cycle: the panels and their contents, the text size,
// the sibling programs, the web pages and the dialogs.

#include "launcher/ui/TfrmMenuKovex.h"

#include "launcher/core/RunProgram.h"

#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/KeyboardLauncher.h"
#include "launcher/ui/NewAction.h"
#include "launcher/ui/TFrameBrowserContainer.h"
#include "launcher/ui/TAboutBox.h"
#include "launcher/ui/TFrameFavoritos.h"
#include "launcher/ui/TfrmInfoSistema.h"
#include "launcher/ui/WindowErrors.h"
#include "platform/except/ETalvo.h"
#include "platform/result/TVarResult.h"
#include "runtime/core/Exceptions.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/os/Os.h"

#include <QAction>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace kv::launcher {

namespace {

constexpr const char* ResetQuestion =
    "¿Desea restablecer la posición de los paneles y menues a su ubicación original?";
constexpr int FontStep = 2;
// Below 7 points the trees' text can't be read on a screen of ordinary density.
constexpr int SmallestFontSize = 7;
constexpr int KeyboardBarImageSize = 32;
// A screen this wide or narrower has no room for the title panel by default.
constexpr int TitlePanelScreenWidth = 800;
// A notified address opens in a view made ahead, once the page before has loaded.
constexpr std::chrono::milliseconds SpareBrowserViewDelay{1500};
constexpr std::int32_t MB_ICONERROR = 16;

// The system's own help files, in the system folder.
constexpr const char* InstallationHelpFile = "Inst_A.chm";
constexpr const char* OtherInstallationHelpFile = "Inst.chm";
constexpr const char* OperationHelpFile = "Operacion.chm";
constexpr std::int32_t OperationHelpContext = 10;
constexpr std::int32_t MissingHelpFileCode = 1476;
constexpr const char* MissingHelpFileText = "No se encontró el archivo de ayuda (%s)";

// A help file of the system folder at its context, or at its table of contents for context 0. No
// viewer, or no file, is an error the user is told.
void ShowSystemHelp(QWidget* owner, IMenuPlatformAdapter& adapter, const std::string& name, std::int32_t context)
{
    RequireHtmlHelpViewer();
    std::string file = adapter.GetSystemDir();
    if (!file.empty() && file.back() != '/') file += '/';
    file += name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        if (adapter.IsTalvoPlatform()) throw ETalvo("TfrmMenuKovex", "", MissingHelpFileCode, file);
        throw Exception(Format(MissingHelpFileText, {file}));
    }
    if (context != 0) CallHtmlHelp(owner, file, HH_HELP_CONTEXT, static_cast<std::uintptr_t>(context));
    else CallHtmlHelp(owner, file, HH_DISPLAY_TOC, 0);
}

} // namespace

void TfrmMenuKovex::CreatePanelActions()
{
    struct PanelAction { QAction** slot; const char* name; const char* dock; QString caption; };
    const PanelAction panels[] = {
        {&actFavoritos, "actFavoritos", "dpFavoritos", QStringLiteral("&Favoritos")},
        {&actBrowser, "actBrowser", "dpNavegador", QStringLiteral("&Navegador")},
        {&actModulos, "actModulos", "dpModulos", QStringLiteral("Módulos")},
        {&actProcesos, "actProcesos", "dpProcesos", QStringLiteral("Procesos")},
        {&actTablero, "actTablero", "dpMisIndicadores", QStringLiteral("&Mis Indicadores")},
        {&actBuscarPanel, "actBuscarPanel", "dpBuscar", QStringLiteral("&Buscar...")}};
    for (const PanelAction& panel : panels) {
        QAction* action = NewAction(this, panel.name, panel.caption);
        action->setCheckable(true);
        *panel.slot = action;
        QDockWidget* dock = Dock(panel.dock);
        connect(action, &QAction::triggered, dock, [dock](bool on) {
            dock->setVisible(on);
            if (on) dock->raise();
        });
        // The mark follows the panel, whoever showed or hid it (its close button, the layout).
        const QString dockName = panel.dock;
        connect(dock, &QDockWidget::visibilityChanged, this, [this, action, dock, dockName](bool visible) {
            const QSignalBlocker quiet(action);
            action->setChecked(!dock->isHidden());
            PanelShown(dockName, visible);
        });
    }
}

void TfrmMenuKovex::CreateToolActions()
{
    actNuevaVentana = NewAction(this, "actNuevaVentana", QStringLiteral("Nueva &Ventana"));
    actNuevaVentana->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(actNuevaVentana, &QAction::triggered, this,
            [this] { RunGuarded([this] { adapter_->RunProgram(OwnProgramFile(), "NO_PARAM", 0, false, 0); }); });
    actSalir = NewAction(this, "actSalir", QStringLiteral("&Salir"));
    actSalir->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(actSalir, &QAction::triggered, this, &QWidget::close);

    actInfoSistema = NewAction(this, "actInfoSistema", QStringLiteral("Información del Sistema..."));
    connect(actInfoSistema, &QAction::triggered, this, [this] {
        ShowInfoSistema(this, adapter_->GetInstallationId(), *adapter_,
                        [this](std::exception_ptr error) { ShowException(error); });
    });

    actLargerFonts = NewAction(this, "actLargerFonts", QStringLiteral("Aumentar el tamaño del texto"));
    actLargerFonts->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    connect(actLargerFonts, &QAction::triggered, this, &TfrmMenuKovex::LargerFonts);
    actSmallerFonts = NewAction(this, "actSmallerFonts", QStringLiteral("Disminuir el tamaño del texto"));
    actSmallerFonts->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
    connect(actSmallerFonts, &QAction::triggered, this, &TfrmMenuKovex::SmallerFonts);

    actFormularioConsulta = NewAction(this, "actFormularioConsulta", QStringLiteral("Formulario para Consultas..."));
    connect(actFormularioConsulta, &QAction::triggered, this, [this] { OpenWebPage("/servicios/formconsultas.php"); });
    actZonaClientes = NewAction(this, "actZonaClientes", QStringLiteral("Zona de Clientes..."));
    connect(actZonaClientes, &QAction::triggered, this, [this] { OpenWebPage("/zonaclientes"); });
    connect(actBrumoEnLaWeb, &QAction::triggered, this,
            [this] { OpenWebPage(looks_.logo == EditionLogo::Cavel ? "/productos/cavel/index.html" : ""); });
    for (QAction* page : {actFormularioConsulta, actZonaClientes, actBrumoEnLaWeb}) page->setVisible(false);

    actResetLayout = NewAction(this, "actResetLayout", QStringLiteral("Restablecer disposición de los paneles"));
    connect(actResetLayout, &QAction::triggered, this, [this] { RunGuarded([this] { ResetLayout(); }); });
    CreateHelpActions();
}

// The about box, the system's help files, and the selected menu item run or its help shown.
void TfrmMenuKovex::CreateHelpActions()
{
    connect(actAbout, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            const auto session = adapter_->GetSession();
            const AboutBoxFields fields{adapter_->GetSystemDir(), session ? session->SystemKind() : std::string(),
                                        session ? session->CountryCode() : std::string(),
                                        session ? VarToStr(session->PictureVariant()) : std::string()};
            ShowAboutBox(this, looks_.title, fields, styleController_);
        });
    });
    auto* installation = NewAction(this, "actInstalacionOperacion", QStringLiteral("I&nstalación y operación"));
    connect(installation, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            const bool talvo = adapter_->IsTalvoPlatform();
            ShowSystemHelp(this, *adapter_, talvo ? InstallationHelpFile : OtherInstallationHelpFile, 0);
        });
    });
    auto* operation = NewAction(this, "actOperacion", QStringLiteral("&Operación"));
    connect(operation, &QAction::triggered, this, [this] {
        RunGuarded([this] { ShowSystemHelp(this, *adapter_, OperationHelpFile, OperationHelpContext); });
    });
    auto* run = NewAction(this, "actMenuItem", QStringLiteral("Ejecutar"));
    connect(run, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (modules_) modules_->RunCurrentItem();
        });
    });
    auto* itemHelp = NewAction(this, "actContenidoEIndice", QStringLiteral("Ay&uda"));
    itemHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(itemHelp, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (modules_) modules_->ShowCurrentItemHelp();
        });
    });
}

// The built-in arrangement, after the user's yes: the saved dock and bar layouts go, every bar shows
// in its first place, the title panel shows as on a first start with its mark, and the captions
// take the country's wording again as when the window first showed.
void TfrmMenuKovex::ResetLayout()
{
    constexpr std::int32_t MB_YESNO_QUESTION = 36;
    constexpr std::int32_t IDYES = 6;
    if (adapter_->ShowMessage(static_cast<std::int32_t>(winId()), ResetQuestion, "Atención", MB_YESNO_QUESTION) != IDYES)
        return;
    if (const auto settings = Settings()) {
        std::error_code ignored;   // a file that stays is read again only at the next start
        std::filesystem::remove(settings->DockLayoutFile(), ignored);
        std::filesystem::remove(settings->BarLayoutFile(), ignored);
    }
    for (QToolBar* bar : {barMenu_, barSistema_}) {
        addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
    }
    LoadBuiltInLayout();
    actVerPanelTitulo->setChecked(ScreenWidth() > TitlePanelScreenWidth);
    dpTitulo_->setVisible(actVerPanelTitulo->isChecked());
    // The title panel's height came out of the panels' own: their sizes are set again.
    if (actVerPanelTitulo->isChecked()) SizeBuiltInPanels();
    SetupPanels();
    TranslateTexts();
}

// The actions' places in the menus, after the bars are made.
void TfrmMenuKovex::PlaceToolActions()
{
    auto* file = findChild<QMenu*>("menuArchivo");
    file->insertAction(file->actions().value(0), actNuevaVentana);
    file->addSeparator();
    file->addAction(actSalir);
    auto* view = findChild<QMenu*>("menuVer");
    view->addSeparator();
    for (QAction* action : {actModulos, actProcesos, actFavoritos, actBrowser, actTablero, actBuscarPanel})
        view->addAction(action);
    view->addSeparator();
    view->addAction(actLargerFonts);
    view->addAction(actSmallerFonts);
    view->addAction(actVerTeclado);
    view->insertAction(actVerPanelTitulo, actResetLayout);
    auto* tools = new QMenu(QStringLiteral("&Herramientas"), this);
    tools->setObjectName("menuHerramientas");
    menuBar()->insertMenu(findChild<QMenu*>("menuAyuda")->menuAction(), tools);
    tools->addAction(actAdministrador);
    auto* dashboard = tools->addMenu(QStringLiteral("&Tablero de Control"));
    dashboard->setObjectName("menuTableroControl");
    dashboard->addAction(actAdminTableroControl);
    dashboard->addAction(actVisorTableroControl);
    dashboard->addSeparator();
    dashboard->addAction(actConfigMisIndicadores);
    dashboard->addAction(actRefreshMisIndicadores);
    auto* automation = tools->addMenu(QStringLiteral("Automatizadores"));
    automation->setObjectName("menuAutomatizadores");
    automation->addAction(actAutomatizadorListados);
    automation->addAction(actAutomatizadorTransferencias);
    tools->addSeparator();
    tools->addAction(actBrumoLive);
    tools->addAction(actVerControlPanel);
    auto* help = findChild<QMenu*>("menuAyuda");
    help->insertAction(actBrumoEnLaWeb, actFormularioConsulta);
    help->insertAction(actBrumoEnLaWeb, actZonaClientes);
    help->addSeparator();
    help->addAction(actInfoSistema);
    // After the help's "Módulos": the item's help (F1) and the system's help files.
    for (const char* name : {"actContenidoEIndice", "actInstalacionOperacion", "actOperacion"})
        help->insertAction(actFormularioConsulta, findChild<QAction*>(name));
    help->insertSeparator(actFormularioConsulta);
    file->insertAction(actCambiarPassword, findChild<QAction*>("actMenuItem"));
}

void TfrmMenuKovex::SetPanelMarks()
{
    const std::pair<QAction*, const char*> marks[] = {{actFavoritos, "dpFavoritos"}, {actBrowser, "dpNavegador"},
                                                      {actModulos, "dpModulos"}, {actProcesos, "dpProcesos"},
                                                      {actTablero, "dpMisIndicadores"}, {actBuscarPanel, "dpBuscar"}};
    for (const auto& [action, dock] : marks) action->setChecked(!Dock(dock)->isHidden());
}

void TfrmMenuKovex::PanelShown(const QString& objectName, bool visible)
{
    if (!visible) return;
    try {
        if (objectName == "dpFavoritos") EnsureFavorites();
        else if (objectName == "dpNavegador") EnsureBrowsers();
    } catch (...) {
        // The panel stays empty; showing it again tries again.
    }
}

void TfrmMenuKovex::EnsureFavorites()
{
    if (favoritos_) return;
    favoritos_ = new TFrameFavoritos(adapter_->GetInstallationId(), PanelBody("dpFavoritos"));
    PanelBody("dpFavoritos")->layout()->addWidget(favoritos_);
}

void TfrmMenuKovex::EnsureBrowsers()
{
    if (browsers_ || !options_.browserViewFactory) return;
    const auto settings = Settings();
    if (!settings) return;
    browsers_ = new TFrameBrowserContainer({settings->SettingsFile(), options_.browserViewFactory, {}, SpareBrowserViewDelay},
                                           PanelBody("dpNavegador"));
    PanelBody("dpNavegador")->layout()->addWidget(browsers_);
}

void TfrmMenuKovex::SaveBrowserPages()
{
    // The pages are part of the window's arrangement: only the window keeping the settings saves them.
    if (!browsers_) return;
    if (const auto settings = Settings(); !settings || !KeepsUserSettings(*settings)) return;
    try {
        browsers_->SavePages();
    } catch (const std::exception&) {
        // A settings file that can't be written (EFCreateError) keeps the pages of the last save.
    }
}

void TfrmMenuKovex::LargerFonts() { SetFontSize(fontSize_ + FontStep); }

// Never below the smallest size a menu tree can still be read at (SetFontSize keeps to it).
void TfrmMenuKovex::SmallerFonts()
{
    if (fontSize_ > SmallestFontSize) SetFontSize(fontSize_ - FontStep);
}

// The modules' bar and trees, and the panels of lists the user reads (favourites, search results),
// take the size at once; the title, the bars and the pages keep theirs. A smaller size saved before
// comes back as the smallest one.
void TfrmMenuKovex::SetFontSize(int size)
{
    fontSize_ = size > 0 ? std::max(size, SmallestFontSize) : size;
    if (modules_) modules_->ApplyFontSize(fontSize_);
    if (fontSize_ <= 0) return;
    const auto resize = [this](QWidget* widget) {
        QFont font = widget->font();
        font.setPointSize(fontSize_);
        widget->setFont(font);
    };
    for (const char* panel : {"dpModulos", "dpProcesos", "dpFavoritos", "dpBuscar"}) {
        QWidget* body = PanelBody(panel);
        resize(body);
        // A control given a font of its own (the look and feel's family) keeps the size it had
        // then instead of taking the panel's: it is given the new size itself. Pop-up menus keep theirs.
        for (QWidget* inner : body->findChildren<QWidget*>())
            if (inner->testAttribute(Qt::WA_SetFont) && !inner->isWindow()) resize(inner);
    }
}

// Touch-screen workstations: larger text and bar images, and the keyboard at hand.
void TfrmMenuKovex::ApplyKeyboardMode()
{
    bool keyboard = false;
    try {
        keyboard = options_.showKeyboardSetting && options_.showKeyboardSetting(adapter_->GetInstallationId());
    } catch (...) {
        // An unreadable setting means no keyboard mode.
    }
    actVerTeclado->setVisible(keyboard);
    if (!keyboard) return;
    SetFontSize(KeyboardModeFontSize);
    for (QToolBar* bar : {barMenu_, barSistema_}) {
        bar->setIconSize(QSize(KeyboardBarImageSize, KeyboardBarImageSize));
        QFont font = bar->font();
        font.setPointSize(KeyboardModeFontSize);
        bar->setFont(font);
    }
}

// The maker's site for the session's country; without an address for it the page actions hide.
void TfrmMenuKovex::ShowWebPages()
{
    const auto session = adapter_->GetSession();
    const std::string country = session && session->CountryCode() == "AR" ? "AR" : "CL";
    webSite_.clear();
    try {
        if (options_.webSiteAddress) webSite_ = options_.webSiteAddress(country);
    } catch (...) {
    }
    while (!webSite_.empty() && webSite_.back() == '/') webSite_.pop_back();
    const QUrl site(QString::fromStdString(webSite_), QUrl::StrictMode);
    if (!site.isValid() || (site.scheme() != "https" && site.scheme() != "http")) webSite_.clear();
    for (QAction* page : {actFormularioConsulta, actZonaClientes, actBrumoEnLaWeb}) page->setVisible(!webSite_.empty());
}

void TfrmMenuKovex::OpenWebPage(const char* path)
{
    if (webSite_.empty()) return;
    const QUrl address(QString::fromStdString(webSite_ + path));
    if (options_.openAddress) options_.openAddress(address);
    else QDesktopServices::openUrl(address);
}

void TfrmMenuKovex::RunGuarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// The application's exception handler logs and shows it as every other failure; a window on its own
// shows it itself, never in an empty box.
void TfrmMenuKovex::ShowException(std::exception_ptr error)
{
    if (HandleWindowError(this, error)) return;
    try {
        std::rethrow_exception(error);
    } catch (const ETalvo& talvo) {
        ShowResultError(*talvo.Result());
    } catch (...) {
        LogWindowError(std::current_exception(), "TfrmMenuKovex");
        try {
            adapter_->ShowMessage(static_cast<std::int32_t>(winId()), ErrorBoxText(std::current_exception()),
                                  looks_.title, MB_ICONERROR);
        } catch (...) {
        }
    }
}

} // namespace kv::launcher
