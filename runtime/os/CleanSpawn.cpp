/*
 * Builds a null-terminated argv and, only when variables are asked, an envp, both pointing into
 * the caller's own strings rather than copies. It then starts the program with posix_spawn,
 * carrying the signal reset and the descriptor actions. The pointers stay valid because arguments,
 * options and environ outlive the call to posix_spawn.
 */
#include "runtime/os/CleanSpawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string_view>

extern char** environ;

namespace kv::os {

namespace {

std::string_view nameOf(std::string_view entry)
{
    // With no '=' in the entry, find gives npos and the whole entry is taken as the name.
    return entry.substr(0, entry.find('='));
}

// The caller's environment with `extra` put over it: the pointers stay valid while `extra` and
// the caller's environment do.
std::vector<char*> environmentWith(const std::vector<std::string>& extra)
{
    std::vector<char*> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view name = nameOf(*entry);
        const bool replaced = std::any_of(extra.begin(), extra.end(),
                                          [&](const std::string& given) { return nameOf(given) == name; });
        // A caller variable that extra also names is left out, so the child sees only the given
        // value and never two entries for one name.
        if (!replaced) entries.push_back(*entry);
    }
    for (const auto& given : extra) entries.push_back(const_cast<char*>(given.c_str()));
    entries.push_back(nullptr);
    return entries;
}

} // namespace

SpawnOutcome spawnClean(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const SpawnOptions& options)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    // An init failure is reported as ENOMEM with no child started; on each early return only what
    // was already made is destroyed.
    if (posix_spawn_file_actions_init(&actions) != 0) return {-1, ENOMEM};
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return {-1, ENOMEM};
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (options.standardOutput >= 0) posix_spawn_file_actions_adddup2(&actions, options.standardOutput, STDOUT_FILENO);
    if (options.inputFromNull) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    // File actions run in the order they were added, so the dup2 and the open happen before this
    // close; a standardOutput above 2 is therefore still open when it is duplicated.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    std::vector<char*> envp;
    if (!options.environment.empty()) envp = environmentWith(options.environment);

    SpawnOutcome outcome;
    outcome.error = posix_spawn(&outcome.pid, program.c_str(), &actions, &attributes, argv.data(),
                                envp.empty() ? environ : envp.data());
    // posix_spawn returns the error number instead of setting errno; pid is reset so a failed
    // start always shows -1.
    if (outcome.error != 0) outcome.pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return outcome;
}

} // namespace kv::os
