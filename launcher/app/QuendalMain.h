#pragma once
// The launcher's start-up and run: the application object, the installation it serves, the
// system-information service's answer for it, the splash, the exception handler, the main window,
// the sign-on and the message loop, in that order, and the clean-up after. The program's main
// calls quendalMain with SystemStartUpDependencies(); tests hand in fakes for the outside world.

#include "launcher/core/MenuPlatformAdapter.h"
#include "launcher/ui/MainWindowModules.h"
#include "launcher/ui/TFrameBrowserView.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::launcher {

// What start-up reads of the installation's client record.
struct InstallationFacts {
    std::string countryCustomization;
    std::string systemKind;   // TipoSistema
    std::string dashboardServer;   // the dashboard service's location
    std::string configDir;         // the installation's configuration folder
};

// What the main window's adapter is made from.
struct AdapterRequest {
    std::string programFileName;
    std::string programTitle;
    // The launcher's parameters, parameter 1 first: parameter 1 is the chosen installation and
    // parameter 6 still holds the password that the process's own memory no longer shows.
    std::vector<std::string> parameters;
};

struct StartUpDependencies {
    // The client record of an installation; raises the service's failure (its message is shown).
    std::function<InstallationFacts(const std::string& installation)> readInstallation;
    // The client keys the system-information service knows; raises its failure.
    std::function<std::vector<std::string>()> clientKeys;
    // The folder where "Quendal.ini" is looked for: the program's own.
    std::string programFolder;
    std::string programFileName;
    std::function<std::shared_ptr<IMenuPlatformAdapter>(const AdapterRequest&)> makeAdapter;
    // The main window's modules, menus and recent items; without it the window shows none.
    MainWindowModulesFactory modulesFactory;
    // The web view of the browser panel's pages (the program: MakeWebBrowserBR); without it the panel
    // stays empty.
    BrowserViewFactory browserViewFactory;
    // "MostrarTeclado" of an installation; without it no keyboard mode.
    std::function<bool(const std::string& installation)> showKeyboardSetting;
    // The maker's web site for an installation and a country; without it the web page actions hide.
    std::function<std::string(const std::string& installation, const std::string& country)> webSiteAddress;
    // The configuration applet's program of an installation; without it its action hides.
    std::function<std::string(const std::string& installation)> controlPanelProgram;
    // Optional: told the name of each start-up step as it is reached.
    std::function<void(std::string_view step)> onStep;
};

// The product's dependencies: the system-information gateway, this program's file and folder,
// the menu adapter over the log-on session and this account's log-on server.
StartUpDependencies SystemStartUpDependencies();

// Runs the launcher; answers the process's exit code: 0 after the message loop or a sign-on that
// ended the launcher silently (a self-update, a cancelled sign-on), 1 when the installation could
// not be chosen or read and when the sign-on was refused. `argv` is the process's own:
// a parameter-6 password is taken out of it before anything else runs.
int quendalMain(int argc, char** argv, StartUpDependencies dependencies);

} // namespace kv::launcher
