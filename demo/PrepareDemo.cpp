// Prepares the demo installation on this machine: the platform's machine folders and Log.Ini under
// KOVEX_ROOT, and a first line in the diagnostic log. Then says what it did.

#include "platform/app/TKvApplication.h"
#include "platform/app/TKvSystemInfo.h"
#include "platform/log/LogIni.h"
#include "platform/log/TLogFile.h"
#include "runtime/os/Os.h"

#include <filesystem>
#include <iostream>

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

} // namespace

int main()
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
    return 0;
}
