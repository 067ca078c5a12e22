/*
 * Resolves the configured group names to ids once, then judges each Unix-socket caller by its
 * kernel credentials. The service account always passes and is trusted. Any other account needs
 * one of the allowed groups when that list is not empty, and it is trusted through one of the
 * trusted groups.
 */
#include "server/host/PeerCaller.h"

#include "runtime/os/Os.h"
#include "server/host/HostSettings.h"

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace kv::host {
namespace {

constexpr int kMaxGroupsOfAccount = 1024;

std::vector<gid_t> groupIds(const std::vector<std::string>& names, const char* key)
{
    std::vector<gid_t> ids;
    for (const std::string& name : names) {
        group entry{};
        group* found = nullptr;
        std::vector<char> buffer(16384);
        // A failed lookup or an unknown name stops construction, so a misspelt group never leaves
        // a list silently shorter.
        if (::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            throw EHostSettings(std::string("Grupo desconocido en [Security] ") + key + ": \"" + name + "\"");
        ids.push_back(found->gr_gid);
    }
    return ids;
}

// Every group of the account: its primary one and those that list it as a member.
std::vector<gid_t> groupsOf(uid_t uid, gid_t gid)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // Without a passwd entry the member groups cannot be read, so the account counts with its
    // primary group only.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {gid};
    int count = kMaxGroupsOfAccount;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // When the list is longer than the array, getgrouplist fails and sets count to the full size;
    // clamping keeps only the entries that fit.
    if (::getgrouplist(found->pw_name, gid, groups.data(), &count) < 0) count = std::min(count, kMaxGroupsOfAccount);
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    // The primary group is added again in case it is not in the list; a duplicate does not change
    // sharesAGroup.
    groups.push_back(gid);
    return groups;
}

bool sharesAGroup(const std::vector<gid_t>& groups, const std::vector<gid_t>& wanted)
{
    return std::any_of(groups.begin(), groups.end(),
                       [&](gid_t g) { return std::find(wanted.begin(), wanted.end(), g) != wanted.end(); });
}

} // namespace

PeerPolicy::PeerPolicy(const std::vector<std::string>& allowedGroups, const std::vector<std::string>& trustedGroups)
    : serviceUid_(::geteuid()), allowed_(groupIds(allowedGroups, "AllowedGroups")),
      trusted_(groupIds(trustedGroups, "TrustedGroups"))
{
}

std::optional<CallerInfo> PeerPolicy::unixCaller(int fd) const
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A failed or short read of the credentials refuses the connection rather than guessing an
    // account.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return callerOf(credentials.uid, credentials.gid);
}

std::optional<CallerInfo> PeerPolicy::callerOf(uid_t uid, gid_t gid) const
{
    const bool service = uid == serviceUid_;
    const std::vector<gid_t> groups = service ? std::vector<gid_t>{} : groupsOf(uid, gid);
    // An empty allowed list admits every account.
    if (!service && !allowed_.empty() && !sharesAGroup(groups, allowed_)) return std::nullopt;

    CallerInfo caller;
    // An account without a name has no identity to match, but may still call as anyone from TCP can.
    caller.identities.fill(os::userOf(uid));
    caller.trusted = service || sharesAGroup(groups, trusted_);
    return caller;
}

} // namespace kv::host
