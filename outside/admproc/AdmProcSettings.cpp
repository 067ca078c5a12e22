/*
 * Turns argv into optional overrides and merges them with the ini's [AdmProc] section into checked
 * settings. A command-line value wins; the ini fills the rest.
 */
#include "outside/admproc/AdmProcSettings.h"

#include "runtime/ini/IniFile.h"

#include <string_view>

namespace kv::admproc {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSection = "AdmProc";

fs::path resolved(const fs::path& base, const std::string& value)
{
    // An empty value stays empty, so a missing key reads as absent and not as the ini's folder.
    if (value.empty()) return {};
    const fs::path path(value);
    return path.is_absolute() ? path : base / path;
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Each option needs a value, and that is checked before the name, so a lone last argument,
        // known or not, is reported as missing its value; a repeated option keeps its last value.
        if (i + 1 >= argc) throw EAdmProcSettings("Falta el valor de " + std::string(option));
        const fs::path value = argv[++i];
        if (option == "--config") line.config = value;
        else if (option == "--socket") line.socket = value;
        else if (option == "--folder") line.folder = value;
        else if (option == "--session-socket") line.sessionSocket = value;
        else if (option == "--pid-file") line.pidFile = value;
        else throw EAdmProcSettings("Opción desconocida: " + std::string(option));
    }
    return line;
}

AdmProcSettings LoadAdmProcSettings(const CommandLine& line)
{
    std::optional<IniFile> ini;
    fs::path base;
    if (line.config) {
        ini.emplace(*line.config);
        if (!ini->exists()) throw EAdmProcSettings("No existe el archivo de configuración " + line.config->string());
        base = line.config->parent_path();
    }
    const auto read = [&](std::string_view key, const std::optional<fs::path>& given) {
        // Command-line paths are used as given; only ini paths go through resolved, so
        // Socket=run/adm.sock in /opt/kv/adm.ini becomes /opt/kv/run/adm.sock.
        return given ? *given : ini ? resolved(base, ini->readString(kSection, key, "")) : fs::path();
    };
    AdmProcSettings settings;
    settings.socket = read("Socket", line.socket);
    if (settings.socket.empty()) throw EAdmProcSettings("Falta [AdmProc] Socket: dónde atiende el servidor");
    settings.folder = read("Folder", line.folder);
    if (settings.folder.empty())
        throw EAdmProcSettings("Falta [AdmProc] Folder: la carpeta de la lista de hot fixes instalados");
    settings.sessionSocket = read("SessionSocket", line.sessionSocket);
    settings.pidFile = read("PidFile", line.pidFile);
    if (settings.pidFile.empty()) settings.pidFile = settings.socket.parent_path() / "kvadmprocd.pid";
    // MaxConnections comes only from the ini; without one it is 32.
    const int connections = ini ? ini->readInteger(kSection, "MaxConnections", 32) : 32;
    if (connections < 1 || connections > 1024)
        throw EAdmProcSettings("[AdmProc] MaxConnections fuera de 1..1024: " + std::to_string(connections));
    settings.maxConnections = static_cast<std::size_t>(connections);
    return settings;
}

} // namespace kv::admproc
