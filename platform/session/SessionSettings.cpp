/*
 * Reads where the session server listens, and where the descriptor-tag key lives, from an ini
 * file. Each value is trimmed, and an empty one leaves the SessionSettings default in place.
 * Relative paths are joined to the ini file's folder. A port that is not a whole number in
 * 1..65535, or a socket path too long for a Unix socket address, raises a kv::Exception naming the
 * section, key and value.
 */
#include "platform/session/SessionSettings.h"

#include "platform/app/TKvApplication.h"
#include "runtime/core/Exceptions.h"
#include "runtime/ini/IniFile.h"
#include "runtime/text/Text.h"

#include <charconv>
#include <string_view>

namespace kv {

namespace {

constexpr std::string_view ServerSection = "SessionServer";
constexpr std::string_view KeySection = "Vostrel";
// sockaddr_un::sun_path holds 108 bytes with its terminator.
constexpr std::size_t MaxSocketPath = 107;

// The message reads, for example: Valor no válido en [SessionServer] Port: "0".
[[noreturn]] void badValue(std::string_view section, std::string_view key, std::string_view value)
{
    throw Exception("Valor no válido en [" + std::string(section) + "] " + std::string(key) + ": \"" +
                    std::string(value) + "\"");
}

// An empty value takes `fallback`. With base "/etc/kv", value "" and fallback
// "Keys/DescriptorTag.pem", the result is "/etc/kv/Keys/DescriptorTag.pem"; an absolute value such
// as "/k.pem" is returned unchanged.
std::filesystem::path resolved(const std::filesystem::path& base, const std::string& value, const char* fallback)
{
    std::filesystem::path p = value.empty() ? std::filesystem::path(fallback) : std::filesystem::path(value);
    return p.is_absolute() ? p : base / p;
}

int portOf(const std::string& text)
{
    if (text.empty()) return kDefaultSessionServerPort;
    int port = 0;
    // from_chars stops at the first non-digit, so "211x" leaves `end` short and is refused. A
    // value too large for int sets an error, and "0" parses but falls below 1.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        badValue(ServerSection, "Port", text);
    return port;
}

} // namespace

std::filesystem::path SessionSettingsPath()
{
    return std::filesystem::path(TKvApplication::GetCommonDataFolder("")) / "Services.Ini";
}

SessionSettings LoadSessionSettings()
{
    return LoadSessionSettings(SessionSettingsPath());
}

SessionSettings LoadSessionSettings(const std::filesystem::path& servicesIni)
{
    const IniDocument ini = IniFile(servicesIni).load();
    const std::filesystem::path base = servicesIni.parent_path();
    const auto read = [&](std::string_view section, std::string_view key) {
        return text::trim(ini.readString(section, key, ""));
    };

    SessionSettings settings;
    if (const std::string socket = read(ServerSection, "UnixSocket"); !socket.empty()) {
        settings.unixSocket = resolved(base, socket, "");
        // Checked after resolving, so a relative name counts together with the ini folder it was
        // joined to.
        if (settings.unixSocket.string().size() > MaxSocketPath) badValue(ServerSection, "UnixSocket", socket);
    }
    if (const std::string address = read(ServerSection, "Address"); !address.empty()) settings.address = address;
    // The port is read and validated even when a Unix socket is set.
    settings.port = portOf(read(ServerSection, "Port"));
    settings.descriptorTagKeyFile = resolved(base, read(KeySection, "DescriptorTagKeyFile"), "Keys/DescriptorTag.pem");
    return settings;
}

} // namespace kv
