#include "launcher/app/QuendalMain.h"
#include "launcher/ui/TMainWindowModules.h"

#include "launcher/core/MenuAdapterTalvo.h"
#include "launcher/ui/KeyboardLauncher.h"
#include "platform/logon/MakeLogOnServer.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/os/Os.h"

namespace kv::launcher {

StartUpDependencies SystemStartUpDependencies()
{
    using sysinfo::TKvSysInfoGateWay;
    StartUpDependencies dependencies;
    dependencies.readInstallation = [](const std::string& installation) {
        const auto client = TKvSysInfoGateWay::SysClient(installation);
        return InstallationFacts{client->CountryCustomization(), client->TipoSistema(),
                                 client->ServiceLocation().Location(), client->ConfigDir()};
    };
    dependencies.clientKeys = [] {
        constexpr int EverySystemType = 2;
        return TKvSysInfoGateWay::SysClientsNewInstance(EverySystemType)->Keys().Lines();
    };
    const auto program = os::executablePath();
    dependencies.programFileName = program.string();
    dependencies.programFolder = program.parent_path().string();
    // The session gets the parameters as start-up holds them (the chosen installation, the
    // password), not as the process's memory shows them now.
    dependencies.modulesFactory = MakeMainWindowModules();
    dependencies.showKeyboardSetting = ShowKeyboardSetting;
    // The maker's site of a country: "SitioWebAR" or "SitioWebCL" of the installation's client
    // configuration (no address is built in).
    dependencies.webSiteAddress = [](const std::string& installation, const std::string& country) {
        return TKvSysInfoGateWay::SysClient(installation)->CUConfig().GetStringValue("SitioWeb" + country);
    };
    // "PanelDeControl" of the client configuration: the program showing the configuration of the
    // installed systems (none is built in).
    dependencies.controlPanelProgram = [](const std::string& installation) {
        return TKvSysInfoGateWay::SysClient(installation)->CUConfig().GetStringValue("PanelDeControl");
    };
    dependencies.makeAdapter = [](const AdapterRequest& request) -> std::shared_ptr<IMenuPlatformAdapter> {
        return std::make_shared<TMenuAdapterTalvo>(std::make_unique<TLogueo>(
            request.programFileName, 0, request.programTitle, logon::MakeLogOnServer, request.parameters));
    };
    return dependencies;
}

} // namespace kv::launcher
