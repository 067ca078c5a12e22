#pragma once
// Starts a program the way every start in the suite does: its argument vector as given (the first
// the program), never through a shell; the child keeps only the standard three descriptors, after
// the redirections asked, and starts with the default signal dispositions and an empty signal mask
// whatever the caller had set (daemons block their stop signals).

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kv::os {

struct SpawnOptions {
    std::filesystem::path folder;   // the child's working folder; empty: the caller's
    int standardOutput = -1;        // a descriptor to become the child's standard output; -1: inherited
    bool inputFromNull = false;     // the child's standard input reads /dev/null
    // "NAME=value" entries the child's environment gets over the caller's (a name given here
    // replaces the caller's variable of that name); empty: the caller's environment as it is.
    std::vector<std::string> environment;
};

struct SpawnOutcome {
    pid_t pid = -1;   // the child, when started
    int error = 0;    // the errno of the failure otherwise
};

SpawnOutcome spawnClean(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const SpawnOptions& options = {});

} // namespace kv::os
