/*
 * Answers who the process runs as, in Windows terms: the effective user as an upper-case
 * DOMAIN\LOGIN name, and whether that user counts as an administrator. Account and group lookups
 * use the reentrant getpw and getgr calls, doubling their buffer on ERANGE. The domain is
 * KOVEX_DOMAIN when set, else the computer name.
 */
#include "runtime/os/Os.h"

#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace kv::os {

namespace {

constexpr std::size_t maxUserChars = 250;
constexpr std::size_t maxLookupBuffer = 1 << 20;

std::size_t initialBuffer(int sysconfName)
{
    long size = sysconf(sysconfName);
    // sysconf gives -1 when the system sets no limit; 16384 bytes is then the first size tried.
    return size > 0 ? std::size_t(size) : 16384;
}

std::optional<std::string> accountName(uid_t uid)
{
    std::vector<char> buffer(initialBuffer(_SC_GETPW_R_SIZE_MAX));
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        int rc = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        // Doubling stops at 1 MiB: from 16384 bytes the sizes tried end at 1048576, and an ERANGE
        // there falls through to nullopt.
        if (rc == ERANGE && buffer.size() < maxLookupBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr)
            return std::nullopt;
        return std::string(entry.pw_name);
    }
}

std::optional<gid_t> groupId(const std::string& name)
{
    std::vector<char> buffer(initialBuffer(_SC_GETGR_R_SIZE_MAX));
    for (;;) {
        group entry{};
        group* found = nullptr;
        int rc = getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < maxLookupBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr)
            return std::nullopt;
        return entry.gr_gid;
    }
}

// Cuts UTF-8 text to at most `count` characters, never inside a multi-byte sequence.
std::string firstChars(std::string s, std::size_t count)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a sequence and are not counted. Example: "ÉCOLE" cut
        // to 2 keeps "ÉC", 3 bytes.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            continue;
        if (chars == count) {
            s.resize(i);
            break;
        }
        ++chars;
    }
    return s;
}

std::string qualified(std::string_view login)
{
    std::string name = domainName();
    name += '\\';
    name += login;
    // The name is upper-cased before it is cut, so the 250-character limit applies to the text
    // that is returned.
    return firstChars(text::upper(name), maxUserChars);
}

// The process's groups stand for the groups of a Windows access token: a group joined after the
// log-in does not count until the user logs in again, as on Windows.
std::vector<gid_t> processGroups()
{
    int count = getgroups(0, nullptr);
    if (count < 0)
        throw EOSError(std::string("Cannot read the groups of the process: ") + std::strerror(errno),
                       unsigned(errno));
    std::vector<gid_t> groups(std::size_t(count) + 1);
    count = getgroups(int(groups.size()), groups.data());
    if (count < 0)
        throw EOSError(std::string("Cannot read the groups of the process: ") + std::strerror(errno),
                       unsigned(errno));
    groups.resize(std::size_t(count));
    // getgroups need not list the effective group, so it is added here; a duplicate does no harm
    // to the find.
    groups.push_back(getegid());
    return groups;
}

} // namespace

std::string computerName()
{
    return computerNameSource().computerName();
}

std::string loginName()
{
    uid_t uid = geteuid();
    // An account without a name (a container's bare uid) is still somebody: use its number.
    return accountName(uid).value_or(std::to_string(uid));
}

std::string domainName()
{
    auto configured = environmentVariable("KOVEX_DOMAIN");
    if (configured && !configured->empty())
        return text::upper(*configured);
    return text::upper(computerName());
}

std::string currentUser()
{
    return qualified(loginName());
}

std::string userOf(unsigned uid)
{
    auto name = accountName(uid_t(uid));
    // An unknown uid gives an empty name, unlike loginName, which falls back to the number.
    return name ? qualified(*name) : std::string();
}

bool isAdministrator()
{
    // Root needs no lookup. Otherwise membership in KOVEX_ADMIN_GROUP, or "sudo" when that is
    // unset or empty, decides; a group that does not exist means not an administrator.
    if (geteuid() == 0)
        return true;
    auto name = environmentVariable("KOVEX_ADMIN_GROUP");
    auto gid = groupId(name && !name->empty() ? *name : std::string("sudo"));
    if (!gid)
        return false;
    auto groups = processGroups();
    return std::find(groups.begin(), groups.end(), *gid) != groups.end();
}

} // namespace kv::os
