/*
 * Parses the section's lines into a list of entries holding an upper-cased name, a class id and a
 * program id, then answers lookups both ways: component name to class id text, and class id to
 * program id. Both lookups scan the list in order, so with a repeated name or class id the first
 * line wins.
 */
#include "outside/logon/ComponentServers.h"

#include "outside/logon/LogOnSettings.h"
#include "runtime/text/Text.h"

namespace kv::logond {

ComponentServers ComponentServers::Parse(const std::vector<std::pair<std::string, std::string>>& lines)
{
    ComponentServers servers;
    for (const auto& [key, value] : lines) {
        const std::string name = text::asciiUpper(text::trim(key));
        // A line whose key and value are both blank is skipped. A blank key with a value still
        // fails below.
        if (name.empty() && text::trim(value).empty()) continue;
        if (!name.empty() && (name.front() == ';' || name.front() == '#')) continue;   // a comment
        const auto comma = value.find(',');
        // The value splits at its first comma. With no comma, both parts stay empty and the line
        // is refused.
        const auto clsid = comma == std::string::npos ? std::nullopt : Guid::tryParse(text::trim(value.substr(0, comma)));
        const std::string progId = comma == std::string::npos ? std::string() : text::trim(value.substr(comma + 1));
        if (name.empty() || !clsid || progId.empty())
            throw ELogOnSettings("[Components] " + key + ": se espera NOMBRE={CLSID},ProgId");
        servers.servers_.push_back({name, *clsid, progId});
    }
    return servers;
}

std::string ComponentServers::ServerGuidOf(std::string_view component) const
{
    // The component name gets the same trimming and upper-casing as the parsed names, so "adm_proc
    // " finds ADM_PROC.
    const std::string name = text::asciiUpper(text::trim(component));
    for (const ComponentServer& server : servers_)
        if (server.name == name) return server.clsid.toString();
    return {};
}

std::string ComponentServers::ServerNameOf(std::string_view clsid) const
{
    // Text that does not parse as a class id answers empty without scanning.
    const auto wanted = Guid::tryParse(text::trim(clsid));
    if (!wanted) return {};
    for (const ComponentServer& server : servers_)
        if (server.clsid == *wanted) return server.progId;
    return {};
}

} // namespace kv::logond
