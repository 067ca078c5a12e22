// TalvoUpdateAdministrator.exe KIND "FILE" [ARGUMENT...]
//   puts FILE in place from the update source and starts it with the arguments (exit 0), or
//   leaves everything as it was (exit 1); every request is logged.
// TalvoUpdateAdministrator.exe /regserver | /unregserver
//   registers (removes) the late-bound class in the installation's ClassesRoot hive.

#include "outside/update/UpdateAdministrator.h"
#include "outside/update/UpdateAdministratorClass.h"
#include "runtime/os/Os.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    try {
        const std::string_view first = argc > 1 ? argv[1] : "";
        if (argc == 2 && (first == "/regserver" || first == "--register")) {
            kv::update::RegisterUpdateAdministrator(kv::os::executablePath());
            return 0;
        }
        if (argc == 2 && (first == "/unregserver" || first == "--unregister")) {
            kv::update::UnregisterUpdateAdministrator();
            return 0;
        }
        if (argc < 3) {
            std::cerr << "uso: TalvoUpdateAdministrator.exe TIPO \"ARCHIVO\" [ARGUMENTO...]\n";
            return 2;
        }
        kv::update::UpdateAdministrator administrator(kv::update::UpdateSettings::FromEnvironment());
        return administrator.RunRequest(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc)) ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "TalvoUpdateAdministrator: " << error.what() << '\n';
        return 1;
    }
}
