/*
 * Reads kvlogond's command line and ini file into one LogOnSettings, checking every value as it
 * goes. ParseCommandLine only collects the four path options. LoadLogOnSettings then lets each
 * given option win over its [LogOn] key, which in turn wins over a built-in default. Relative ini
 * paths are taken from the ini's own folder, and a bad value throws ELogOnSettings naming the key.
 */
#include "outside/logon/LogOnSettings.h"

#include "platform/app/TKvApplication.h"
#include "platform/logon/LogOnServerPlace.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/Os.h"

#include <string_view>

namespace kv::logond {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSection = "LogOn";

fs::path resolved(const fs::path& base, const std::string& value)
{
    if (value.empty()) return {};
    const fs::path path(value);
    // Base /etc/kv with "run/s.sock" gives /etc/kv/run/s.sock. An absolute value is kept as is,
    // and an empty one stays empty so the caller can apply its own default.
    return path.is_absolute() ? path : base / path;
}

// The sign-on dialog: the program beside this one unless named, and how long it may wait for the user.
void ReadDialogSettings(const IniFile& ini, const fs::path& base, LogOnSettings& settings)
{
    settings.passwordDialog = resolved(base, ini.readString(kSection, "PasswordDialog", ""));
    // The default dialog sits beside the running executable, not beside the ini.
    if (settings.passwordDialog.empty()) settings.passwordDialog = os::executablePath().parent_path() / "kvlogon-dialog";
    const int wait = ini.readInteger(kSection, "PasswordDialogWait", 300);
    if (wait < 1 || wait > 3600)
        throw ELogOnSettings("[LogOn] PasswordDialogWait fuera de 1..3600: " + std::to_string(wait));
    settings.passwordDialogWait = std::chrono::seconds(wait);
}

int ReadRange(const IniFile& ini, std::string_view key, int def, int low, int high)
{
    const int value = ini.readInteger(kSection, key, def);
    if (value < low || value > high)
        throw ELogOnSettings("[LogOn] " + std::string(key) + " fuera de " + std::to_string(low) + ".." +
                             std::to_string(high) + ": " + std::to_string(value));
    return value;
}

// The application servers of the components. A socket path is taken from the ini's folder.
void ReadAppServerSettings(const IniFile& ini, const fs::path& base, LogOnSettings& settings)
{
    const std::string server = ini.readString(kSection, "AppServer", "");
    // A value without '/' is a host name or address and is kept verbatim; one with '/' is a socket
    // path and is resolved against the ini's folder like the other paths.
    settings.appServer = server.find('/') == std::string::npos ? server : resolved(base, server).string();
    settings.appServerPort = ReadRange(ini, "AppServerPort", 211, 1, 65535);
    // AppServerTimeOut=0 throws "[LogOn] AppServerTimeOut fuera de 1..600000: 0".
    settings.appServerTimeOut = ReadRange(ini, "AppServerTimeOut", 5000, 1, 600000);
    settings.components = ComponentServers::Parse(ini.sectionValues("Components"));
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
    // Options come in pairs; i steps past each value so a value is never read as an option. A
    // repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Checked before the option is recognised, so a trailing unknown option is reported as
        // missing its value.
        if (i + 1 >= argc) throw ELogOnSettings("Falta el valor de " + std::string(option));
        const fs::path value = argv[++i];
        if (option == "--config") line.config = value;
        else if (option == "--session-socket") line.sessionSocket = value;
        else if (option == "--socket") line.socket = value;
        else if (option == "--pid-file") line.pidFile = value;
        else throw ELogOnSettings("Opción desconocida: " + std::string(option));
    }
    return line;
}

LogOnSettings LoadLogOnSettings(const CommandLine& line)
{
    const fs::path commonData = TKvApplication::GetCommonDataFolder("");
    const fs::path iniPath = line.config ? *line.config : commonData / "kvlogond.ini";
    const IniFile ini(iniPath);
    // Only a named file must exist. An absent default file leaves every key at its default, so
    // SessionSocket must then come from the command line.
    if (line.config && !ini.exists()) throw ELogOnSettings("No existe el archivo de configuración " + iniPath.string());
    const fs::path base = iniPath.parent_path();
    const auto read = [&](std::string_view key) { return ini.readString(kSection, key, ""); };

    LogOnSettings settings;
    settings.sessionSocket = line.sessionSocket ? *line.sessionSocket : resolved(base, read("SessionSocket"));
    if (settings.sessionSocket.empty())
        throw ELogOnSettings("Falta [LogOn] SessionSocket: el socket del servidor de sesiones");
    settings.socket = line.socket ? *line.socket : resolved(base, read("Socket"));
    if (settings.socket.empty()) settings.socket = logon::LogOnServerSocket();
    settings.pidFile = line.pidFile ? *line.pidFile : resolved(base, read("PidFile"));
    // Must follow the socket step: the default pid file lives beside the final socket path,
    // whichever source set it.
    if (settings.pidFile.empty()) settings.pidFile = settings.socket.parent_path() / "kvlogond.pid";
    settings.passwordKeyFile = resolved(base, read("PasswordKeyFile"));
    if (settings.passwordKeyFile.empty()) settings.passwordKeyFile = commonData / "Keys" / "DictionaryPublic.pem";
    settings.terminal = read("Terminal");
    if (settings.terminal.empty()) settings.terminal = os::computerName();
    settings.domain = read("Domain");
    if (settings.domain.empty()) settings.domain = os::domainName();
    settings.installation = read("Installation");
    // Read inline but held to the same kind of range check, 1..1024.
    const int connections = ini.readInteger(kSection, "MaxConnections", 32);
    if (connections < 1 || connections > 1024)
        throw ELogOnSettings("[LogOn] MaxConnections fuera de 1..1024: " + std::to_string(connections));
    settings.maxConnections = static_cast<std::size_t>(connections);
    ReadDialogSettings(ini, base, settings);
    ReadAppServerSettings(ini, base, settings);
    return settings;
}

} // namespace kv::logond
