// Prepares the demo installation on this machine: the platform's machine folders and Log.Ini under
// KOVEX_ROOT, and a first line in the diagnostic log; then, with the system-information service
// running, reads the installation's folders and dictionary connection through it, loads its
// administration dictionary into memory as the session server does and runs the sign-on's status
// check on every company's database and puts the demo's resource pictures into its system folder;
// last, runs the session server's objects in this process and signs a demo user on and off through
// them (DemoSignOn.h). Says what it did.

#include "demo/DemoSignOn.h"
#include "platform/app/TKvApplication.h"
#include "platform/app/TKvSystemInfo.h"
#include "platform/log/LogIni.h"
#include "platform/db/ConnectionString.h"
#include "platform/log/TLogFile.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "platform/sysinfo/TSPStringConnection.h"
#include "server/dbstatus/TKvVelmorDBStatus.h"
#include "server/system/TTD_System.h"
#include "runtime/os/InstallFolders.h"
#include "runtime/os/Os.h"

#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

int fail(const std::string& message)
{
    std::cerr << "kovex-demo: " << message << '\n';
    return 1;
}

void say(const std::string& what, const std::string& value)
{
    std::cout << "  " << what << ": " << value << '\n';
}

// The check a user's sign-on to the company runs on its database: sound, or the verdict's message.
std::string companyDatabaseVerdict(const kv::system::TTD_Company& company)
{
    std::string plain, shaped;
    try {
        company.GetStrConnections(plain, shaped);
        if (plain.empty())
            return "sin base de datos (" + company.TipoBD + ")";
        kv::TKvVelmorDBStatus::CheckDatabase(plain);
        return "base de datos sana";
    } catch (const std::exception& e) {
        return e.what();   // the check's messages name no password
    }
}

// The session server's view: the whole administration dictionary loaded into memory.
int loadDictionary(const std::string& key)
{
    kv::system::TTD_System system(key);
    system.StartUp();
    auto& dictionary = system.TD_Dictionary();
    std::size_t users = 0, companies = 0, roles = 0;
    for (const auto& domain : dictionary.TD_Domains()) {
        users += domain->TD_Users().Count();
        companies += domain->TD_Companies().Count();
        roles += domain->TD_Roles().Count();
    }
    std::cout << "Diccionario de " << key << " cargado en memoria (versión " << system.SystemVersion() << ")\n";
    say("Dominios", std::to_string(dictionary.TD_Domains().Count()));
    say("Usuarios de dominio", std::to_string(users));
    say("Administradores generales", std::to_string(dictionary.TD_GeneralAdmUsers().Count()));
    say("Empresas", std::to_string(companies));
    say("Roles", std::to_string(roles));
    say("Procesos", std::to_string(dictionary.TD_Processes().Count()));
    for (const auto& domain : dictionary.TD_Domains())
        for (const auto& company : domain->TD_Companies())
            say("Empresa " + company->NombreEmpresa, companyDatabaseVerdict(*company));
    return 0;
}

// The suite's resource pictures (the about box's edition picture) in the installation's system
// folder, in the folder "KvRes" where the launcher looks them up.
bool copyResourcePictures(const std::string& systemFolder)
{
    namespace fs = std::filesystem;
    if (systemFolder.empty()) {
        fail("la instalación no tiene carpeta del sistema");
        return false;
    }
    const fs::path target = fs::path(systemFolder) / "KvRes";
    std::error_code error;
    if (!kv::os::MakeFolders(target))   // 0755 whatever the umask
        error = std::make_error_code(std::errc::not_a_directory);
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    if (!error)
        fs::copy(KV_DEMO_PICTURES, target, options, error);
    if (error) {
        fail("no se pudieron copiar las imágenes a " + target.string() + ": " + error.message());
        return false;
    }
    say("Imágenes del sistema", target.string());
    return true;
}

// The installation as every program of the platform sees it: through the system-information
// service. The connection string holds the dictionary's password, so only its masked form is shown.
int showInstallation(const std::string& key)
{
    using namespace kv::sysinfo;
    try {
        const auto client = TKvSysInfoGateWay::SysClientNewInstance(key);
        const auto server = TKvSysInfoGateWay::SysServerNewInstance(key);
        TSPDictionary dictionary(key);
        std::string connection;
        dictionary.GetStrConnection(false, connection);

        std::cout << "Instalación " << key << " leída del servicio de información del sistema\n";
        say("Carpeta del sistema", client->SystemDir());
        say("Carpeta de trabajo", client->WorkingDir());
        say("País", client->CountryCustomization());
        say("Tipo de sistema", client->TipoSistema());
        say("Diccionario", server->DictionaryTypeDB() + " " + server->DictionaryName());
        say("Conexión al diccionario", kv::MaskConnectionString(connection));
        if (!copyResourcePictures(client->SystemDir()))
            return 1;
        return loadDictionary(key);
    } catch (const std::exception& e) {
        return fail(std::string("no se pudo leer la instalación ") + key + ": " + e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kv;
    const auto root = os::kovexRoot();
    if (!root)
        return fail("KOVEX_ROOT no está definido; la instalación de demostración necesita una raíz propia.");

    const std::string common = TKvApplication::GetCommonDataFolder("");
    const std::string logs = TKvApplication::GetCommonDataFolder("Logs");
    const std::string user = TKvApplication::GetUserDataFolder("", "");
    if (common.empty() || logs.empty() || user.empty())
        return fail("no se pudieron crear las carpetas de la instalación bajo " + root->string());

    TLogFile& log = LogFile();
    if (!log.WriteLog(ltForced, "Instalación de demostración preparada"))
        return fail("no se pudo escribir el registro de diagnóstico en " + log.TextWriter().FullFileName());

    std::cout << "Instalación de demostración preparada en " << root->string() << '\n';
    say("Equipo", TKvSystemInfo::GetMachineId());
    say("Usuario", TKvApplication::GetUserName());
    say("Carpeta común de datos", common);
    say("Carpeta del usuario", user);
    say("Configuración del registro", logini::Location().string());
    say("Archivo de registro", log.TextWriter().FullFileName());

    // With an installation key, the service is running: read that installation through it, then
    // sign on to it as a program would.
    if (argc < 2)
        return 0;
    if (const int failed = showInstallation(argv[1]))
        return failed;
    return demo::SignOnDemoUser(argv[1]);
}
