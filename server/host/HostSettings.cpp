/*
 * Parses the daemon's command line and reads its ini file into HostSettings, checking each value
 * as it goes. SettingsReader wraps the ini file. Every read trims the text, and an empty value
 * falls back to the given default. Numbers must be whole decimals within a range, and relative
 * paths resolve against the ini's folder. A bad value throws EHostSettings through badValue,
 * naming the section, key and value. LoadHostSettings reads keys in an order where later defaults
 * and bounds depend on earlier values: PeerWorkers depends on Workers, and SessionIdleTimeout on
 * IdleTimeout.
 */
#include "server/host/HostSettings.h"

#include "runtime/ini/IniFile.h"
#include "runtime/text/Text.h"
#include "server/objects/ClientDescriptor.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

namespace kv::host {
namespace {

constexpr std::size_t kMinBlockBytes = 1024;
constexpr std::size_t kMaxBlockBytes = std::size_t(1) << 30;
constexpr std::size_t kMaxConnections = 10000;
constexpr std::size_t kMaxObjects = 1000000;
constexpr std::size_t kMaxWorkers = 256;
constexpr std::size_t kMaxConnectMs = 600000;
// These upper bounds are in milliseconds: 600000 is ten minutes and 86400000 is one day.
constexpr std::size_t kMaxCallMs = 86400000;
constexpr std::size_t kMaxLimitMs = 86400000;
// sockaddr_un::sun_path holds 108 bytes with its terminator.
constexpr std::size_t kMaxSocketPath = 107;

[[noreturn]] void badValue(std::string_view section, std::string_view key, std::string_view value,
                           std::string_view expected)
{
    throw EHostSettings("Valor no válido en [" + std::string(section) + "] " + std::string(key) + ": \"" +
                        std::string(value) + "\" (" + std::string(expected) + ")");
}

// A whole decimal number in [low, high], or nothing.
std::optional<std::size_t> numberIn(std::string_view text, std::size_t low, std::size_t high)
{
    std::size_t value = 0;
    // from_chars must consume the whole text, so each of these yields nothing: an empty string, a
    // sign, surrounding blanks, trailing characters such as "10s", a value that overflows size_t,
    // or one outside the bounds.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

class SettingsReader {
public:
    explicit SettingsReader(const std::filesystem::path& path) : ini_(path), folder_(path.parent_path()) {}

    std::string text(std::string_view section, std::string_view key, std::string_view def) const
    {
        return text::trim(ini_.readString(section, key, def));
    }
    std::size_t number(std::string_view section, std::string_view key, std::size_t def, std::size_t low,
                       std::size_t high) const
    {
        const std::string value = text(section, key, "");
        // A missing key, or one holding only blanks, keeps the default, and the default is not
        // range-checked.
        if (value.empty()) return def;
        return checked(section, key, value, low, high);
    }
    std::chrono::milliseconds milliseconds(std::string_view section, std::string_view key,
                                           std::chrono::milliseconds def, std::size_t high) const
    {
        // The low bound of 1 rejects a zero duration written in the file, while the default passes
        // through as it is.
        return std::chrono::milliseconds(number(section, key, static_cast<std::size_t>(def.count()), 1, high));
    }
    static std::size_t checked(std::string_view section, std::string_view key, const std::string& value,
                               std::size_t low, std::size_t high)
    {
        // badValue never returns, so no return statement is needed after it.
        if (const auto n = numberIn(value, low, high)) return *n;
        badValue(section, key, value, "se espera un número de " + std::to_string(low) + " a " + std::to_string(high));
    }
    std::filesystem::path path(std::string_view section, std::string_view key, std::string_view def) const
    {
        const std::string value = text(section, key, def);
        return resolved(value);
    }
    std::filesystem::path resolved(const std::filesystem::path& value) const
    {
        // An empty value stays empty, which the HostSettings comments describe as no socket or no
        // key file; absolute paths are used as written.
        if (value.empty() || value.is_absolute()) return value;
        return folder_ / value;
    }
    std::vector<std::pair<std::string, std::string>> values(std::string_view section) const
    {
        return ini_.sectionValues(section);
    }
    std::vector<std::string> list(std::string_view section, std::string_view key) const
    {
        std::vector<std::string> names;
        const std::string all = text(section, key, "");
        std::size_t start = 0;
        // Splits on commas and drops blank names, so "a, ,b," gives "a" and "b". The loop runs
        // until start passes the size, so the last name is taken even without a comma after it. An
        // empty value gives an empty list.
        while (start <= all.size()) {
            const std::size_t comma = std::min(all.find(',', start), all.size());
            if (std::string name = text::trim(std::string_view(all).substr(start, comma - start)); !name.empty())
                names.push_back(std::move(name));
            start = comma + 1;
        }
        return names;
    }

private:
    IniFile ini_;
    std::filesystem::path folder_;
};

void checkAddress(const std::string& address)
{
    in_addr parsed{};
    // inet_pton returns 1 only for a numeric dotted IPv4 text, so host names and IPv6 addresses
    // are refused here.
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        badValue("Listen", "Address", address, "se espera una dirección IPv4 numérica");
}

void checkSocketPath(const std::filesystem::path& path)
{
    // A 108-byte path fails here, because with its terminator it would need 109 bytes.
    if (path.string().size() > kMaxSocketPath)
        badValue("Listen", "UnixSocket", path.string(), "la ruta admite hasta " + std::to_string(kMaxSocketPath) + " bytes");
}

// The sessions of this host's server carry its name in their descriptors' server part, which is
// compared whole with this name: a longer one would send every call of its own sessions away.
void checkComputerName(const std::string& name)
{
    if (name.size() > objects::ServerPartWidth)
        badValue("Host", "ComputerName", name,
                 "el nombre admite hasta " + std::to_string(objects::ServerPartWidth) + " bytes");
}

// "host:port": a host without blanks (a name or a numeric address) and a port of 1 to 65535.
PeerAddress peerAddress(const std::string& name, const std::string& value)
{
    // The last colon splits host from port. "db1:2110" gives host "db1" and port 2110. "db1:"
    // fails because an empty port text is no number, and ":2110" fails for its empty host.
    const std::size_t colon = value.rfind(':');
    const std::string expected = "se espera SERVIDOR:PUERTO, con un puerto de 1 a 65535";
    if (colon == std::string::npos || colon == 0) badValue("Peers", name, value, expected);
    PeerAddress address;
    address.host = value.substr(0, colon);
    if (address.host.find_first_of(" \t") != std::string::npos) badValue("Peers", name, value, expected);
    const auto port = numberIn(std::string_view(value).substr(colon + 1), 1, 65535);
    if (!port) badValue("Peers", name, value, expected);
    address.port = static_cast<int>(*port);
    return address;
}

std::map<std::string, PeerAddress> peersOf(const SettingsReader& ini)
{
    std::map<std::string, PeerAddress> peers;
    for (const auto& [key, value] : ini.values("Peers")) {
        const std::string name = text::trim(key);
        if (name.empty()) continue;
        // Names are upper-cased in ASCII so that lookups ignore case. When two keys differ only by
        // case, the one sectionValues returns later replaces the earlier. Error messages name the
        // key as it was written.
        peers[text::asciiUpper(name)] = peerAddress(name, text::trim(value));
    }
    return peers;
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
    // Every option takes the next argument as its value, and a repeated option keeps its last
    // value.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) throw EHostSettings("Falta el valor de la opción " + std::string(option));
        const std::string value = argv[++i];
        if (option == "--config") line.config = value;
        else if (option == "--port") line.port = value;
        else if (option == "--socket") line.unixSocket = value;
        else if (option == "--pid-file") line.pidFile = value;
        else throw EHostSettings("Opción desconocida: " + std::string(option));
    }
    if (line.config.empty()) throw EHostSettings("Uso: vostreld --config ARCHIVO [--port N] [--socket RUTA] [--pid-file RUTA]");
    return line;
}

HostSettings LoadHostSettings(const CommandLine& line, const std::filesystem::path& programFolder)
{
    std::error_code error;
    // The error_code overload does not throw: a path that is missing or cannot be checked counts
    // as no file.
    if (!std::filesystem::is_regular_file(line.config, error))
        throw EHostSettings("No se encuentra el archivo de configuración: " + line.config.string());
    const SettingsReader ini(line.config);

    HostSettings settings;
    settings.computerName = ini.text("Host", "ComputerName", "");
    checkComputerName(settings.computerName);
    settings.library = ini.path("Host", "Library", (programFolder / "libvostrel.so").string());
    // Paths from the command line are used as given; they are not resolved against the ini's
    // folder as ini paths are.
    settings.pidFile = line.pidFile ? *line.pidFile : ini.path("Host", "PidFile", "vostreld.pid");
    settings.address = ini.text("Listen", "Address", settings.address);
    checkAddress(settings.address);
    // A --port value goes through the same range check as the ini key, so its error still names
    // [Listen] Port.
    settings.port = static_cast<int>(line.port ? SettingsReader::checked("Listen", "Port", *line.port, 0, 65535)
                                               : ini.number("Listen", "Port", 211, 0, 65535));
    settings.unixSocket = line.unixSocket ? *line.unixSocket : ini.path("Listen", "UnixSocket", "");
    checkSocketPath(settings.unixSocket);
    settings.allowedGroups = ini.list("Security", "AllowedGroups");
    settings.trustedGroups = ini.list("Security", "TrustedGroups");
    settings.maxBlockBytes = ini.number("Limits", "MaxBlockBytes", settings.maxBlockBytes, kMinBlockBytes, kMaxBlockBytes);
    settings.maxConnections = ini.number("Limits", "MaxConnections", settings.maxConnections, 1, kMaxConnections);
    settings.maxObjects = ini.number("Limits", "MaxObjects", settings.maxObjects, 1, kMaxObjects);
    settings.maxObjectsPerAddress =
        ini.number("Limits", "MaxObjectsPerAddress", settings.maxObjectsPerAddress, 1, kMaxObjects);
    settings.maxObjectsPerAccount =
        ini.number("Limits", "MaxObjectsPerAccount", settings.maxObjectsPerAccount, 1, kMaxObjects);
    settings.workers = ini.number("Limits", "Workers", settings.workers, 1, kMaxWorkers);
    // At least one worker is always left to the callers of this server alone.
    settings.peerWorkers = ini.number("Limits", "PeerWorkers", settings.workers / 2, 0, settings.workers - 1);
    settings.maxConnectionsPerAddress =
        ini.number("Limits", "MaxConnectionsPerAddress", settings.maxConnectionsPerAddress, 1, kMaxConnections);
    settings.maxUnixConnections = ini.number("Limits", "MaxUnixConnections", settings.maxUnixConnections, 1, kMaxConnections);
    settings.maxUnixConnectionsPerAccount =
        ini.number("Limits", "MaxUnixConnectionsPerAccount", settings.maxUnixConnectionsPerAccount, 1, kMaxConnections);
    settings.blockTimeout = ini.milliseconds("Limits", "BlockTimeout", settings.blockTimeout, kMaxLimitMs);
    settings.idleTimeout = ini.milliseconds("Limits", "IdleTimeout", settings.idleTimeout, kMaxLimitMs);
    // A signed-on client never gets less time than one that is not.
    settings.sessionIdleTimeout = std::max(
        settings.idleTimeout, ini.milliseconds("Limits", "SessionIdleTimeout", settings.sessionIdleTimeout, kMaxLimitMs));
    settings.unsignedLifetime = ini.milliseconds("Limits", "UnsignedLifetime", settings.unsignedLifetime, kMaxLimitMs);
    settings.sendTimeout = ini.milliseconds("Limits", "SendTimeout", settings.sendTimeout, kMaxLimitMs);
    // These two keys are read with literal defaults and both reject zero.
    settings.connectTimeout = std::chrono::milliseconds(ini.number("Remote", "ConnectTimeout", 5000, 1, kMaxConnectMs));
    settings.callTimeout = std::chrono::milliseconds(ini.number("Remote", "CallTimeout", 15000, 1, kMaxCallMs));
    settings.peerKeyFile = ini.path("Remote", "PeerKeyFile", "");
    // Peers are read last; a malformed entry fails the whole load like any other bad value.
    settings.peers = peersOf(ini);
    return settings;
}

} // namespace kv::host
