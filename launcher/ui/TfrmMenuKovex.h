#pragma once
// The launcher's main window: a menu bar, the main menu and system tool bars, the title panel and
// six docks ("Módulos", "Procesos", "Favoritos", "Navegador", "Mis Indicadores" and the hidden
// "Buscar..."), each under a gradient title strip, and a status bar. It holds the platform adapter
// for its whole life (releasing it logs off), keeps its arrangement per user (MenuSettings.h) and
// asks before closing the session.
//
// The docks' contents plug in later: each dock has an empty body (PanelBody) under its strip; the
// modules and menus come from an IMainWindowModules made by the factory of the options.

#include "launcher/core/MenuPlatformAdapter.h"
#include "launcher/ui/EditionLooks.h"
#include "launcher/ui/TFrameBrowserView.h"
#include "launcher/ui/MainWindowModules.h"
#include "launcher/ui/MenuSettings.h"
#include "uikit/EditStyleController.h"
#include "uikit/Office11Colors.h"

#include <QMainWindow>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QColor;
class QDockWidget;
class QIcon;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QUrl;

namespace kv {
class TVarResult;
}
namespace kv::uikit {
class TGradientPanel;
}

namespace kv::dashboard {
class TVisorIndicadores;
}

namespace kv::launcher {

class MenuSearchBox;
class MenuSearchPanel;
class MenuSettingsClaim;
class MessageBus;
class TAdministraProcesos;
class TFrameBrowserContainer;
class TFrameFavoritos;
struct BusMessage;

struct MenuWindowOptions {
    // Makes the adapter the window holds (the product: CreateMenuPlatformAdapter).
    std::function<std::shared_ptr<IMenuPlatformAdapter>()> adapterFactory;
    // Optional: the modules and menus.
    MainWindowModulesFactory modulesFactory;
    // The launcher's parameters, parameter 1 first; without them the process's own.
    std::optional<std::vector<std::string>> parameters;
    // The screen's width in pixels; without it the primary screen's.
    std::function<int()> screenWidth;
    // Frees the splash form; called when the window is first shown.
    std::function<void()> freeSplash;
    // Makes the indicator viewer on the "Mis Indicadores" panel (the product: the dashboard's viewer
    // over the installation's service); without it the panel stays empty.
    std::function<std::unique_ptr<dashboard::TVisorIndicadores>(QWidget* panel, IMenuPlatformAdapter& adapter)>
        indicatorViewerFactory;
    // Makes the web view of each "Navegador" page (the product: MakeWebBrowserBR of launcher_ui_web);
    // without it the panel stays empty.
    BrowserViewFactory browserViewFactory;
    // Where the window's registered messages arrive; without it MessageBusSocket of the installation.
    std::function<std::filesystem::path(const std::string& installationId)> messageBusSocket;
    // "MostrarTeclado" of the installation (the product: ShowKeyboardSetting); without it no keyboard mode.
    std::function<bool(const std::string& installationId)> showKeyboardSetting;
    // The maker's web site for a country ("AR" or "CL"), with no trailing path; without one (or for
    // an empty answer) the web page actions hide.
    std::function<std::string(const std::string& country)> webSiteAddress;
    // The configuration applet's program ("PanelDeControl" of the installation); without one (or for
    // an empty answer) its action hides.
    std::function<std::string(const std::string& installationId)> controlPanelProgram;
    // Opens a web page; without it the desktop's browser.
    std::function<void(const QUrl& address)> openAddress;
};

// The glyphs of a panel strip's caption buttons, drawn in the caption's colour.
enum class CaptionButton { Float, Close };
QIcon CaptionGlyph(CaptionButton button, const QColor& colour);

class TfrmMenuKovex : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenuKovex(MenuWindowOptions options, QWidget* parent = nullptr);
    ~TfrmMenuKovex() override;

    // Called once after a good sign-on, before the event loop: the user's arrangement, or the
    // built-in one on a first run, with the switch "NoRestore" or when the saved one can't be used.
    void LoadWindowLayout();
    // Writes [Menu] and both layout files, when this window keeps the user's settings
    // (KeepsUserSettings); another window of the user writes nothing. Raises what the files raise.
    void SaveWindowLayout();
    // Whether this window keeps the user's window settings: the first of the user's windows to ask
    // claims them for its life (MenuSettingsClaim.h); one opened beside it does not.
    bool KeepsUserSettings(const MenuSettings& settings);
    // The built-in arrangement of the docks.
    void LoadBuiltInLayout();
    // The built-in panel sizes in the window as it is now.
    void SizeBuiltInPanels();

    // Shows an error result: a reconnect first for the lost-connection codes; the adapter's box
    // with the result's type, help button and buttons; the system's box when that fails.
    virtual void ShowResultError(const TVarResult& result);

    IMenuPlatformAdapter& Adapter() { return *adapter_; }
    // The application title of the edition ("BRUMO" until the window is first shown).
    const std::string& ApplicationTitle() const { return looks_.title; }
    // The working folder's settings of the user, or nothing (SettingsError says why).
    std::optional<MenuSettings> Settings();
    const std::string& SettingsError() const { return settingsError_; }

    bool SingleModuleMode() const { return singleModule_.has_value(); }
    std::int32_t ModuleBase() const { return moduleBase_; }
    std::int32_t CurrentModule() const;
    const std::vector<std::int32_t>& ModuleOrder() const { return moduleOrder_; }
    int FontSize() const { return fontSize_; }
    bool PanelsReady() const { return panelsReady_; }

    // The dock of a panel by its object name (dpModulos, dpProcesos, dpFavoritos, dpNavegador,
    // dpMisIndicadores, dpBuscar) and the empty body under its strip, where its content goes.
    QDockWidget* Dock(const QString& objectName) const;
    QWidget* PanelBody(const QString& objectName) const;
    QMenu* GoMenu() const { return menuIr_; }
    QMenu* ModulesHelpMenu() const { return menuModulosAyuda_; }
    QMenu* CompanyMenu() const { return menuCambiarEmpresa_; }
    // The main menu that the main menu button (F6) drops down: the menu bar's menus; none before
    // the first time.
    QMenu* MainMenu() const { return mainMenu_; }
    // The user and company panels of the status bar and the company in the title panel.
    void UpdateStatusBar();
    // After a change of company: the status bar, and a new indicator viewer when there is one.
    void CompanyChanged();
    // The "Mis Indicadores" viewer, once the panel was shown.
    dashboard::TVisorIndicadores* IndicatorViewer() const { return visor_.get(); }
    // Frees the viewer and makes a new one on the panel, then refreshes it (also when idle).
    void CreateIndicatorViewer();

    // Text size of the navigation bar and the menu trees: +2 points, -2 points while above 5.
    void LargerFonts();
    void SmallerFonts();
    // The "Favoritos" and "Navegador" contents, made the first time their panels show.
    TFrameFavoritos* Favorites() const { return favoritos_; }
    TFrameBrowserContainer* Browsers() const { return browsers_; }
    // The registered messages from other windows and programs, listened for once the window shows.
    MessageBus* Bus() const { return bus_.get(); }
    void HandleMessage(const BusMessage& message);

    // The actions.
    QAction* actLockPanels;
    QAction* actVerPanelTitulo;
    QAction* actMenu;
    QAction* actAbout;
    QAction* actBrumoEnLaWeb;
    QAction* actCambiarPassword;
    QAction* actSelectEmpresa;
    QAction* actMarvik;
    QAction* actBuscar;
    QAction* actNuevaVentana;
    QAction* actSalir;
    QAction* actFavoritos;
    QAction* actBrowser;
    QAction* actModulos;
    QAction* actProcesos;
    QAction* actTablero;
    QAction* actBuscarPanel;   // the "Buscar..." panel, beside the other panels in "&Ver"
    QAction* actInfoSistema;
    QAction* actLargerFonts;
    QAction* actSmallerFonts;
    QAction* actVerTeclado;
    QAction* actAdministrador;
    QAction* actAdminTableroControl;
    QAction* actVisorTableroControl;
    QAction* actFormularioConsulta;
    QAction* actZonaClientes;
    QAction* actResetLayout;
    QAction* actBrumoLive;
    QAction* actAutomatizadorListados;
    QAction* actAutomatizadorTransferencias;
    QAction* actConfigMisIndicadores;
    QAction* actRefreshMisIndicadores;
    QAction* actVerControlPanel;

    // The tool bar's menu search ("Buscar (F3):"), searching when TimerBuscar fires.
    MenuSearchBox* cbBuscar = nullptr;
    QTimer* TimerBuscar;
    QTimer* TimerPing;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Panel {
        QDockWidget* dock;
        uikit::TGradientPanel* strip;
        QLabel* caption;
        QWidget* body;
        QList<QToolButton*> captionButtons;   // float and close, shown while unlocked
    };

    void CreateActions();
    void CreatePanelActions();
    void CreateToolActions();
    void CreateProgramActions();
    void CreateHelpActions();
    std::string ClientParameters();
    void RunOrRaiseClient(const std::string& program, const std::string& parameters);
    void RunAutomation(const std::string& program);
    void RunIndicatorConfiguration();
    void RunControlPanel();
    void StartSibling(const std::string& program, const std::string& parameters, int showMode);
    void ShowControlPanel();
    void DeleteObsoleteFiles();
    void ConvertAllShortcuts();
    void PanelShown(const QString& objectName, bool visible);
    void EnsureFavorites();
    void EnsureBrowsers();
    void SaveBrowserPages();
    void SetFontSize(int size);
    void ApplyKeyboardMode();
    void ShowWebPages();
    void OpenWebPage(const char* path);
    void StartMessageBus();
    void PlaceToolActions();
    void ResetLayout();
    void SetPanelMarks();
    void RunGuarded(const std::function<void()>& step);
    void ShowException(std::exception_ptr error);
    void CreateBars();
    void CreateTitlePanel();
    void ShowMainMenu();
    void CreateDocks();
    Panel& AddPanel(const QString& objectName, const QString& caption, Qt::DockWidgetArea area);
    void CreateStatusBar();

    void FormShow();
    void SetupPanels();
    void TranslateTexts();
    void ApplyLogosAndTitle();
    void ApplyColours();
    void ApplyPanelLock();
    void ApplyValues(const MenuWindowSettings& values);
    MenuWindowSettings CurrentValues() const;
    bool RestoreSavedLayout(const MenuSettings& settings);
    void Maximise();
    void KeepFirstState(Qt::WindowStates wanted);
    void KeepOnScreen();
    void LeftMaximised();
    void RestoreBarLayout(const MenuSettings& settings);
    bool AskToClose();
    void ChangePassword();
    void ReleaseAdapter();
    void IndicatorPanelVisible(bool visible);

    bool HasSwitch(std::string_view name) const;
    std::string Parameter(std::size_t number) const;
    int ScreenWidth() const;

    MenuWindowOptions options_;
    std::shared_ptr<IMenuPlatformAdapter> adapter_;
    std::unique_ptr<IMainWindowModules> modules_;
    std::unique_ptr<dashboard::TVisorIndicadores> visor_;
    TFrameFavoritos* favoritos_ = nullptr;
    TFrameBrowserContainer* browsers_ = nullptr;
    std::unique_ptr<MessageBus> bus_;
    std::unique_ptr<TAdministraProcesos> processes_;
    std::string webSite_;
    std::string controlPanel_;
    bool visorPosted_ = false;
    std::vector<std::string> parameters_;
    std::optional<std::int32_t> singleModule_;
    std::int32_t currentModule_ = -1;
    bool panelsReady_ = false;
    MenuSearchPanel* searchPanel_ = nullptr;
    bool searchMode_ = false;
    std::vector<std::int32_t> moduleOrder_;
    uikit::TdxOffice11Colors colours_;
    uikit::EditStyleController styleController_;
    std::int32_t moduleBase_ = 0;
    int fontSize_ = 8;
    bool shown_ = false;
    bool applyingColours_ = false;
    EditionLooks looks_;
    std::string systemDir_;
    std::string settingsError_;
    QRect normalPlace_;   // where a maximised window goes back to
    std::unique_ptr<MenuSettingsClaim> settingsClaim_;
    bool settingsClaimAsked_ = false;

    std::map<QString, Panel> panels_;
    uikit::TGradientPanel* pnlTitulo_ = nullptr;
    QDockWidget* dpTitulo_ = nullptr;
    QLabel* lblTitulo_ = nullptr;
    std::map<EditionLogo, QLabel*> logos_;
    QMenu* menuIr_ = nullptr;
    QMenu* menuModulosAyuda_ = nullptr;
    QMenu* menuCambiarEmpresa_ = nullptr;
    QMenu* mainMenu_ = nullptr;
    QToolBar* barMenu_ = nullptr;
    QToolBar* barSistema_ = nullptr;
    std::vector<QLabel*> statusPanels_;
};

} // namespace kv::launcher
