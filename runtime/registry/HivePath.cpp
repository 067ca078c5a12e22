/*
 * Chooses the file each hive is stored in. When os::kovexRoot gives a folder, every hive sits in
 * its registry subfolder, and the current user's file is named after the login. Otherwise the
 * machine and classes hives go under /etc/kovex, and the user hive goes under the user's config
 * folder.
 */
#include "runtime/registry/Registry.h"

#include "runtime/os/Os.h"

#include <pwd.h>
#include <unistd.h>

namespace kv {

namespace {

// XDG_CONFIG_HOME when it is an absolute path, else ~/.config (home from HOME, else the account's).
std::filesystem::path configHome()
{
    // A relative XDG_CONFIG_HOME is ignored rather than resolved against the working folder.
    if (auto xdg = os::environmentVariable("XDG_CONFIG_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
        return *xdg;
    if (auto home = os::environmentVariable("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / ".config";
    // Consulted only when HOME is unset or empty.
    if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_dir)
        return std::filesystem::path(account->pw_dir) / ".config";
    return std::filesystem::path("/nonexistent/.config");   // no home at all: writes fail, never land elsewhere
}

std::string userFileName()
{
    std::string login = os::loginName();
    // With no login name, the effective user id still keeps one file per user, for example
    // user-1000.reg.
    return "user-" + (login.empty() ? std::to_string(::geteuid()) : login) + ".reg";
}

} // namespace

std::filesystem::path hivePath(Hive hive)
{
    if (auto root = os::kovexRoot()) {
        std::filesystem::path folder = *root / "registry";
        switch (hive) {
        case Hive::LocalMachine: return folder / "machine.reg";
        case Hive::ClassesRoot: return folder / "classes.reg";
        case Hive::CurrentUser: return folder / userFileName();
        }
    }
    switch (hive) {
    case Hive::LocalMachine: return "/etc/kovex/machine.reg";
    case Hive::ClassesRoot: return "/etc/kovex/classes.reg";
    case Hive::CurrentUser: return configHome() / "kovex" / "user.reg";
    }
    // Reached only for a Hive value outside its enumerators.
    return "/etc/kovex/machine.reg";
}

} // namespace kv
