#include "launcher/ui/TfrmMenuKovex.h"

#include "dashboard/viewer/TVisorIndicadores.h"
#include "launcher/core/TLogueoDesktop.h"
#include "launcher/core/MessageBus.h"
#include "launcher/core/TAdministraProcesos.h"
#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/MenuSearchBox.h"
#include "launcher/ui/MenuSearchPanel.h"
#include "launcher/ui/ResourcePictures.h"
#include "launcher/ui/TfrmChangePassword.h"
#include "launcher/ui/UsagePingTimer.h"
#include "launcher/ui/WindowErrors.h"
#include "launcher/ui/WindowProgress.h"
#include "platform/except/ETalvo.h"
#include "platform/files/FileVersion.h"
#include "platform/log/TLogFile.h"
#include "platform/result/TVarResult.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/os/Os.h"
#include "uikit/GradientPanel.h"
#include "uikit/LookAndFeel.h"
#include "uikit/translate/forms/TranslateControls.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QScopeGuard>

#include <charconv>
#include <filesystem>

namespace kv::launcher {

namespace {

constexpr const char* CloseQuestion = "¿Está seguro de que desea cerrar la sesión de %s?";
constexpr std::int32_t MB_YESNO_QUESTION = 36;
constexpr std::int32_t IDYES = 6;
constexpr std::int32_t MB_HELP = 0x4000;
constexpr std::int32_t MB_ICONINFORMATION_HELP = 80;
constexpr std::int32_t MB_ICONERROR = 16;
constexpr const char* PasswordChangedText = "La contraseña se actualizó exitosamente.";
// The error codes of a lost connection to the log-on server: reconnect before showing them.
constexpr std::int32_t LostConnectionCodes[] = {1014, 164};
constexpr int TitleLogoHeight = 40;

// Parameter 6 is a module number only when it is a whole decimal integer; a "(password)" there is
// no module.
std::optional<std::int32_t> ModuleNumberOf(const std::string& text)
{
    std::int32_t number = 0;
    const char* last = text.data() + text.size();
    if (text.empty() || std::from_chars(text.data(), last, number).ptr != last) return std::nullopt;
    return number;
}

std::vector<std::string> ProcessParameters()
{
    std::vector<std::string> parameters;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype index = 1; index < arguments.size(); ++index) parameters.push_back(arguments[index].toStdString());
    return parameters;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

} // namespace

TfrmMenuKovex::TfrmMenuKovex(MenuWindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)),
      looks_(EditionLooksFor("", ""))
{
    setObjectName("frmMenuKovex");
    parameters_ = options_.parameters ? *options_.parameters : ProcessParameters();
    TimerBuscar = new QTimer(this);   // the search box of the bars restarts it
    TimerBuscar->setObjectName("TimerBuscar");
    TimerBuscar->setInterval(500);
    CreateActions();
    CreateToolActions();
    CreateProgramActions();
    CreateBars();
    CreateDocks();
    CreatePanelActions();
    PlaceToolActions();
    CreateStatusBar();
    ApplyPanelLock();
    TimerPing = new QTimer(this);
    TimerPing->setObjectName("TimerPing");
    TimerPing->setInterval(30000);
    // The usage ping's holder is a child of the timer: it stops and waits with the window.
    AttachUsagePing(*TimerPing, [this] { return adapter_.get(); });

    adapter_ = options_.adapterFactory();
    if (adapter_->IsTalvoPlatform()) {
        moduleBase_ = 10000;
        std::error_code ignored;   // a folder that can't be made shows when the settings are written
        std::filesystem::create_directories(adapter_->GetWorkingDir(), ignored);
    }
    if (options_.modulesFactory) {
        modules_ = options_.modulesFactory(*this, *adapter_);
        adapter_->SetMenuTreeFactory(modules_->TreeFactory());
        cbBuscar->SetHooks({[this](const std::vector<std::string>& words) { return modules_->SearchMenus(words); },
                            [this](const MenuSearchResult& result) { modules_->OpenSearchResult(result); },
                            [this] { modules_->ShowCurrentModule(); }});
        searchPanel_->SetHooks(MenuSearchPanelHooks(*modules_, *adapter_));
    }
    if (!Parameter(6).empty()) singleModule_ = ModuleNumberOf(Parameter(6));
    if (singleModule_) {
        Dock("dpModulos")->hide();
        menuIr_->menuAction()->setVisible(false);
    }
    TimerBuscar->stop();
    connect(Dock("dpMisIndicadores"), &QDockWidget::visibilityChanged, this,
            [this](bool visible) { IndicatorPanelVisible(visible); });
}

TfrmMenuKovex::~TfrmMenuKovex()
{
    // The docks hide while the window's widgets go: the indicator panel must not call back then.
    for (const auto& [name, panel] : panels_) disconnect(panel.dock, nullptr, this, nullptr);
    bus_.reset();
    visor_.reset();
    try {
        if (!adapter_->IsSignOnEnded()) {
            if (modules_) modules_->SaveLastPositions();
            Dock("dpProcesos")->setWindowTitle({});
            SaveBrowserPages();
            SaveWindowLayout();
            ReleaseAdapter();
        }
    } catch (...) {
        // A failure skips the remaining steps; nothing may leave a destructor.
    }
    // Hiding the window takes the focus from the box, which may then pick an item: the modules
    // are gone by then.
    cbBuscar->SetHooks({});
    searchPanel_->SetHooks({});
    modules_.reset();
    processes_.reset();   // closes the auxiliary programs marked for it
}

void TfrmMenuKovex::ReleaseAdapter()
{
    adapter_.reset();
}

std::string TfrmMenuKovex::Parameter(std::size_t number) const
{
    return number >= 1 && number <= parameters_.size() ? parameters_[number - 1] : std::string();
}

bool TfrmMenuKovex::HasSwitch(std::string_view name) const
{
    for (std::string parameter : parameters_) {
        if (!parameter.empty() && (parameter[0] == '-' || parameter[0] == '/')) parameter.erase(0, 1);
        if (QString::fromStdString(parameter).compare(Text(std::string(name)), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int TfrmMenuKovex::ScreenWidth() const
{
    if (options_.screenWidth) return options_.screenWidth();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

std::int32_t TfrmMenuKovex::CurrentModule() const
{
    return modules_ ? modules_->CurrentModule() : currentModule_;
}

QDockWidget* TfrmMenuKovex::Dock(const QString& objectName) const
{
    const auto found = panels_.find(objectName);
    return found == panels_.end() ? nullptr : found->second.dock;
}

QWidget* TfrmMenuKovex::PanelBody(const QString& objectName) const
{
    const auto found = panels_.find(objectName);
    return found == panels_.end() ? nullptr : found->second.body;
}

void TfrmMenuKovex::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    const Qt::WindowStates wanted = windowState();
    QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
    FormShow();
    KeepFirstState(wanted);
}

// The first showing. Each step is guarded on its own and a failure is logged: a step that fails (a
// module the company lacks in single-module mode, a panel that can't be set up) must not skip the
// steps that don't depend on it, and above all must not leave the splash on the screen.
void TfrmMenuKovex::FormShow()
{
    const auto step = [](const char* name, const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& error) {
            LogFile().WriteException(ltFail, std::string("Error en TfrmMenuKovex.FormShow: ") + name, error);
        } catch (...) {
            LogFile().WriteLog(ltFail, std::string("Error en TfrmMenuKovex.FormShow: ") + name);
        }
    };
    step("carpeta del sistema", [this] {
        systemDir_ = adapter_->GetSystemDir();
        if (auto settings = Settings()) moduleOrder_ = settings->ReadModuleOrder(adapter_->IsTalvoPlatform());
    });
    step("cambio de clave", [this] { actCambiarPassword->setEnabled(adapter_->GetUser()->PlatformAccount()); });
    currentModule_ = -1;
    step("módulos", [this] {
        if (!modules_) return;
        if (singleModule_) modules_->ShowSingleModule(*singleModule_);
        else modules_->BuildModuleList();
    });
    step("barra de estado", [this] { UpdateStatusBar(); });
    step("modo teclado", [this] { ApplyKeyboardMode(); });
    step("paneles", [this] {
        try {
            SetupPanels();
        } catch (...) {
            LoadBuiltInLayout();
            SetupPanels();
        }
    });
    step("traducción", [this] { TranslateTexts(); });
    step("archivos obsoletos", [this] { DeleteObsoleteFiles(); });
    step("accesos directos", [this] { ConvertAllShortcuts(); });
    step("presentación", [this] {
        if (options_.freeSplash) options_.freeSplash();
    });
    step("foco", [this] {
        if (modules_) modules_->FocusCurrentTree();
    });
    step("colores", [this] {
        ApplyColours();
        actMenu->setChecked(true);
    });
    step("estilo", [this] {
        styleController_.setKind(
            uikit::ReadClientStyle(adapter_->GetWorkingDir(), FileUserName(adapter_->GetUser()->UserName())));
        uikit::ApplyLookAndFeel(styleController_, this);
    });
    step("tablero", [this] {
        actMarvik->setEnabled(true);
        actMarvik->setVisible(true);
    });
    step("páginas web", [this] { ShowWebPages(); });
    step("panel de control", [this] { ShowControlPanel(); });
    step("mensajes", [this] { StartMessageBus(); });
    TimerPing->start();
}

void TfrmMenuKovex::SetupPanels()
{
    panelsReady_ = true;
    searchPanel_->SetPanelsReady();
    SetPanelMarks();
    ApplyLogosAndTitle();
}

void TfrmMenuKovex::UpdateStatusBar()
{
    const auto company = adapter_->GetCompany();
    const std::string companyName = company ? company->CompanyName() : std::string();
    statusPanels_[0]->setText(QStringLiteral("Usuario: ") + Text(adapter_->GetUser()->UserName()));
    statusPanels_[1]->setText(QStringLiteral("Empresa: ") + Text(companyName));
    statusPanels_[1]->setToolTip(company ? Text(company->CompanyHint()) : QString());
    statusPanels_[3]->setText(QStringLiteral("Versión: ") +
                              Text(GetFileVersionText(os::executablePath().string())));
    lblTitulo_->setText(QStringLiteral("   ") + Text(companyName));
}

// The window's texts in the wording of the company's country. A text the translation cannot take
// stays as it is: the steps after it (the splash freed above all) still run.
void TfrmMenuKovex::TranslateTexts()
{
    const auto session = adapter_->GetSession();
    try {
        uikit::InternacionalizarFormulario(this, -1, session ? session->CountryCode() : std::string(), 0);
    } catch (...) {
    }
}

void TfrmMenuKovex::ApplyLogosAndTitle()
{
    lblTitulo_->hide();
    for (auto& [logo, image] : logos_) image->hide();
    const auto session = adapter_->GetSession();
    looks_ = session ? EditionLooksFor(session->SystemKind(), session->CountryCode()) : EditionLooksFor("", "");
    static const std::map<EditionLogo, QString> pictures = {{EditionLogo::Cavel, ":/splash/cavel.png"},
                                                            {EditionLogo::Talvo, ":/splash/talvo.png"},
                                                            {EditionLogo::Brumo, ":/splash/brumo.png"}};
    QLabel* image = logos_[looks_.logo];
    image->setPixmap(QPixmap(pictures.at(looks_.logo)).scaledToHeight(TitleLogoHeight, Qt::SmoothTransformation));
    image->show();
    if (looks_.ownIcon) {
        QLabel icon;
        LoadResourcePicture(icon, systemDir_, "ZIMNU26");
        if (!icon.pixmap().isNull()) setWindowIcon(icon.pixmap());
    }
    actAbout->setText(Text(looks_.aboutCaption));
    actAbout->setToolTip(Text(looks_.aboutCaption));
    actBrumoEnLaWeb->setText(Text(looks_.webCaption));
    actBrumoEnLaWeb->setToolTip(Text(looks_.webCaption));
    actMenu->setData(looks_.mainMenuImage);
    lblTitulo_->show();
    // The application's title is the edition's from now on (the desktop shows it with the window's).
    QGuiApplication::setApplicationDisplayName(Text(looks_.title));
    setWindowTitle(Text(looks_.title));
    actMenu->setText(Text(looks_.title + " (F6)"));
    const QString product = Text(looks_.title).toLower();
    actBrumoLive->setToolTip(product.left(1).toUpper() + product.mid(1) + QStringLiteral(" Live"));
}

void TfrmMenuKovex::ApplyColours()
{
    applyingColours_ = true;
    const auto done = qScopeGuard([this] { applyingColours_ = false; });
    colours_.Refresh(palette());
    auto paint = [this](uikit::TGradientPanel* strip, QLabel* caption) {
        strip->setColor(uikit::VclColor::fromQColor(colours_.Office11NavPaneHeaderColor1));
        strip->setColor1(uikit::VclColor::fromQColor(colours_.Office11NavPaneHeaderColor1));
        strip->setColor2(uikit::VclColor::fromQColor(colours_.Office11NavPaneHeaderColor2));
        QPalette text = caption->palette();
        text.setColor(QPalette::WindowText, colours_.Office11NavPaneHeaderFontColor);
        caption->setPalette(text);
        strip->update();
    };
    paint(pnlTitulo_, lblTitulo_);
    for (auto& [name, panel] : panels_) {
        paint(panel.strip, panel.caption);
        const QColor glyph = colours_.Office11NavPaneHeaderFontColor;
        panel.captionButtons[0]->setIcon(CaptionGlyph(CaptionButton::Float, glyph));
        panel.captionButtons[1]->setIcon(CaptionGlyph(CaptionButton::Close, glyph));
    }
}

bool TfrmMenuKovex::AskToClose()
{
    if (adapter_->IsSignOnEnded()) return true;
    try {
        const std::string text = Format(CloseQuestion, {looks_.title});
        return adapter_->ShowMessage(static_cast<std::int32_t>(winId()), text, looks_.title, MB_YESNO_QUESTION) ==
               IDYES;
    } catch (...) {
        return true;   // a box that can't be shown must not keep the session open
    }
}

void TfrmMenuKovex::ChangePassword()
{
    const auto owner = static_cast<std::int32_t>(winId());
    try {
        if (ShowChangePassword(*adapter_, &styleController_))
            adapter_->ShowMessage(owner, PasswordChangedText, "", MB_ICONINFORMATION_HELP);
    } catch (const ETalvo& error) {
        ShowResultError(*error.Result());
    } catch (const std::exception& error) {
        try {
            adapter_->ShowMessage(owner, error.what(), looks_.title, MB_ICONERROR);
        } catch (...) {
            // Nowhere left to show it.
        }
    }
}

void TfrmMenuKovex::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const bool wasMaximised = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized;
        if (!wasMaximised && isMaximized()) normalPlace_ = normalGeometry();
        else if (wasMaximised && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) LeftMaximised();
    }
    // A new desktop theme or palette: the strips take the new header colours (once they have any).
    const bool themed = event->type() == QEvent::ThemeChange || event->type() == QEvent::PaletteChange;
    if (themed && shown_ && !applyingColours_) ApplyColours();
}

void TfrmMenuKovex::keyPressEvent(QKeyEvent* event)
{
    // Keys no control of the window took reach here: Escape closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) close();
    else QMainWindow::keyPressEvent(event);
}

void TfrmMenuKovex::closeEvent(QCloseEvent* event)
{
    if (!AskToClose()) {
        event->ignore();
        return;
    }
    SaveBrowserPages();
    event->accept();
}

void TfrmMenuKovex::ShowResultError(const TVarResult& result)
{
    const std::int32_t flags = result.ErrorType + (result.HelpContext != 0 ? MB_HELP : 0) + result.Buttons;
    const auto owner = static_cast<std::int32_t>(winId());
    // A result a server left without a message still says what it is.
    const std::string kind = (result.Component.empty() ? "" : result.Component + ", ") + "código " +
                             std::to_string(result.ErrorCode);
    const std::string text = ResultBoxText(result, kind);
    // The box's help button asks for this window's help: the result's file (in the system folder
    // unless it names its own) at its context.
    std::string helpFile = result.HelpName;
    if (!helpFile.empty() && helpFile.front() != '/' && !systemDir_.empty())
        helpFile = (std::filesystem::path(systemDir_) / helpFile).string();
    SetWindowHelp(this, {helpFile, result.HelpContext});
    try {
        for (const std::int32_t code : LostConnectionCodes)
            if (result.ErrorCode == code) adapter_->Reconnect();
        adapter_->ShowMessage(owner, text, result.Title, flags);
    } catch (...) {
        try {
            desktop().systemMessageBox(owner, text, result.Title, flags);
        } catch (...) {
            // Nowhere left to show it.
        }
    }
}

} // namespace kv::launcher
