/*
 * Resolves installation keys and system folders through the system-information gateway.
 * ResolveInstallationKey turns kNoKey into a real key by matching server folders against
 * RunningModuleFolder, else by taking the first server key. GetKeySystemDir and MessageFileFolder
 * build on it and fall back to "./", swallowing gateway errors that the key-only functions let
 * through.
 */
#include "platform/except/InstallationKey.h"

#include "platform/result/VariantHelpers.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/os/Os.h"

#include <dlfcn.h>

#include <filesystem>

namespace kv {

namespace {

std::string trimmed(const std::string& s)
{
    // Only spaces are stripped, and an all-space string gives "".
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string firstKey(const sysinfo::TSysKeyList& list)
{
    return list.Keys().Count() == 0 ? std::string() : std::string(list.Keys().Line(0));
}

} // namespace

std::string RunningModuleFolder()
{
    Dl_info info{};
    std::filesystem::path module;
    // dladdr on a function of this file finds the file that holds this code, so a shared library's
    // own folder is used; a missing or relative name falls back to the executable's path.
    if (dladdr(reinterpret_cast<void*>(&RunningModuleFolder), &info) != 0 && info.dli_fname &&
        std::filesystem::path(info.dli_fname).is_absolute())
        module = info.dli_fname;
    else
        module = os::executablePath();
    return IncludeBackslash(module.parent_path().string());
}

std::string FindServerKeyByFolder()
{
    using sysinfo::TKvSysInfoGateWay;
    const std::string folder = RunningModuleFolder();
    std::string found;
    const auto servers = TKvSysInfoGateWay::SysServersNewInstance(2);
    // The loop does not stop at a match, so the last matching server wins; both folders pass
    // through IncludeBackslash, so a trailing separator does not spoil the comparison.
    for (const std::string& key : servers->Keys().Lines()) {
        const auto server = TKvSysInfoGateWay::SysServerNewInstance(key);
        if (IncludeBackslash(server->ServerSystemDir()) == folder)
            found = server->HlNumber();
    }
    return found;
}

std::string FirstInstallationKey(bool FromClients)
{
    using sysinfo::TKvSysInfoGateWay;
    if (FromClients)
        return firstKey(*TKvSysInfoGateWay::SysClientsNewInstance(0));
    return firstKey(*TKvSysInfoGateWay::SysServersNewInstance(0));
}

std::string ResolveInstallationKey(const std::string& Key)
{
    // Any other key, "" included, is returned unchanged.
    if (Key != kNoKey)
        return Key;
    std::string key = FindServerKeyByFolder();
    return key.empty() ? FirstInstallationKey(false) : key;
}

std::string GetKeySystemDir(const std::string& Key, bool FromClient)
{
    using sysinfo::TKvSysInfoGateWay;
    std::string folder = "./";
    try {
        const std::string key = ResolveInstallationKey(Key);
        // Only keys 10 characters long after trimming spaces are looked up; e.g. "ABC" keeps "./"
        // without a gateway call.
        if (trimmed(key).size() == 10) {
            std::string read = FromClient ? TKvSysInfoGateWay::SysClientNewInstance(key)->SystemDir()
                                          : TKvSysInfoGateWay::SysServerNewInstance(key)->ServerSystemDir();
            // A record without the folder gives none (not the root folder).
            if (!read.empty())
                folder = std::move(read);
        }
    } catch (const std::exception&) {
        // An installation the service cannot describe has no folder of its own.
    }
    return IncludeBackslash(folder);
}

std::string MessageFileFolder(const std::string& Key)
{
    std::string folder = GetKeySystemDir(Key, false);
    // "./" is GetKeySystemDir's sign for no folder, so the client record is tried only then.
    if (folder == "./")
        folder = GetKeySystemDir(Key, true);
    return IncludeBackslash(folder);
}

} // namespace kv
