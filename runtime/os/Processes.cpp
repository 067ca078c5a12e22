/*
 * Lists processes by reading /proc. Each numeric entry is a pid. Its stat and status files give
 * the session and the effective uid, and its exe link or comm file gives the executable's name.
 * The owner's name is looked up once per uid and reused for every process of that account.
 * executablePath and executableName read the same exe link, for this process.
 */
#include "runtime/os/Os.h"
#include "runtime/os/SystemFiles.h"

#include <cctype>
#include <charconv>
#include <map>
#include <system_error>
#include <unistd.h>

namespace kv::os {

namespace {

namespace fs = std::filesystem;

std::optional<int> pidOf(const std::string& name)
{
    int pid = 0;
    // The whole name must parse as a positive number, so entries such as "self" are skipped, and
    // so is "12a", because parsing stops before the "a".
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end != name.data() + name.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

std::string linkTarget(const fs::path& link)
{
    std::error_code ec;
    fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.string();
}

// The executable's file name: from the exe link when we may read it (full name), otherwise from
// comm (at most 15 characters; kernel threads have only this).
std::string exeNameOf(const fs::path& dir)
{
    std::string target = linkTarget(dir / "exe");
    constexpr std::string_view deleted = " (deleted)";
    // The kernel adds " (deleted)" to the link of an executable removed from disk. It is cut off
    // so that the name is the file's own.
    if (target.size() > deleted.size() && target.ends_with(deleted))
        target.resize(target.size() - deleted.size());
    if (!target.empty())
        return fs::path(target).filename().string();
    auto comm = detail::readTextFile(dir / "comm");
    if (!comm)
        return {};
    while (!comm->empty() && (comm->back() == '\n' || comm->back() == '\r'))
        comm->pop_back();
    return *comm;
}

} // namespace

std::vector<ProcessInfo> processes()
{
    std::vector<ProcessInfo> list;
    // Owner names by uid, so that userOf runs once per account rather than once per process.
    std::map<unsigned, std::string> owners;
    std::error_code ec;
    fs::directory_iterator it("/proc", ec);
    // increment(ec) does not throw, so an error partway through ends the loop with the processes
    // gathered so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        auto pid = pidOf(it->path().filename().string());
        if (!pid)
            continue;
        const fs::path dir = it->path();
        auto stat = detail::readTextFile(dir / "stat");
        auto status = detail::readTextFile(dir / "status");
        if (!stat || !status)
            continue;   // gone while we looked
        auto session = detail::statSessionId(*stat);
        auto uid = detail::statusEffectiveUid(*status);
        // A stat or status that cannot be parsed drops the process rather than reporting a false
        // session or uid.
        if (!session || !uid)
            continue;
        ProcessInfo info;
        info.pid = *pid;
        info.sessionId = *session;
        info.uid = *uid;
        info.exeName = exeNameOf(dir);
        auto owner = owners.find(*uid);
        if (owner == owners.end())
            owner = owners.emplace(*uid, userOf(*uid)).first;
        info.owner = owner->second;
        list.push_back(std::move(info));
    }
    return list;
}

int currentSessionId()
{
    return int(getsid(0));
}

fs::path executablePath()
{
    return fs::path(linkTarget("/proc/self/exe"));
}

std::string executableName()
{
    return executablePath().filename().string();
}

} // namespace kv::os
