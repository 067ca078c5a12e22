/*
 * Reads the service limits from the services INI file. It starts from the ServiceLimits defaults
 * and replaces each one the file sets, after checking that the value lies in that limit's range.
 */
#include "outside/sysinfo/ServiceLimits.h"

#include "platform/sysinfo/SysInfoSettings.h"
#include "runtime/core/Exceptions.h"
#include "runtime/ini/IniFile.h"

#include <climits>
#include <string>

namespace kv::sysinfo {

namespace {

int readLimit(const IniDocument& ini, const char* key, int fallback, int lowest, int highest)
{
    const std::string section(kServicesSection);
    // An absent key keeps the default. For a key that is present, INT_MIN is passed as the
    // fallback; it lies below every lowest bound used here (at least 1), so such a fallback is
    // reported with the key and its raw text rather than used.
    if (!ini.valueExists(section, key)) return fallback;
    const int value = ini.readInteger(section, key, INT_MIN);
    if (value < lowest || value > highest)
        throw Exception("El valor de [SysInfoService] " + std::string(key) + " no es válido (" +
                        ini.readString(section, key, "") + "): admite de " + std::to_string(lowest) + " a " +
                        std::to_string(highest));
    return value;
}

} // namespace

ServiceLimits LoadServiceLimits(const std::filesystem::path& servicesIni)
{
    const IniDocument ini = IniFile(servicesIni).load();
    ServiceLimits limits;
    limits.openingTimeout = std::chrono::milliseconds(
        readLimit(ini, "OpeningTimeoutMs", static_cast<int>(limits.openingTimeout.count()), 100, 60000));
    limits.maxConnections = readLimit(ini, "MaxConnections", limits.maxConnections, 1, 1024);
    limits.maxOpenings = readLimit(ini, "MaxOpenings", limits.maxOpenings, 1, 4096);
    limits.maxPerAddress = readLimit(ini, "MaxConnectionsPerAddress", limits.maxPerAddress, 1, 4096);
    limits.maxPerAccount = readLimit(ini, "MaxConnectionsPerAccount", limits.maxPerAccount, 1, 4096);
    return limits;
}

} // namespace kv::sysinfo
