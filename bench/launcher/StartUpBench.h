#pragma once
// The launcher's start-up to a usable window over the real daemons, against the bare sign-on
// it waits for. Each start-up and each sign-on runs in a child process of its own (the bench
// program started again with --child), so every run starts from a fresh process as the user's
// does; the daemons and the installation stay up across the runs.

#include <string>

namespace kv::bench {

// Child roles: one timed run each, its figures printed on stdout for the parent.
inline constexpr const char* StartUpRole = "startup";
inline constexpr const char* SignOnRole = "signon";

// quendalMain with the product's dependencies, from its first line until the main window has
// been painted and the loop is idle; then SIGTERM ends it as it ends the real program.
int RunStartUpOnce(const std::string& program);
// MakeLogOnServer and LogOn of ana at kvlogond, as the launcher's sign-on makes them.
int RunSignOnOnce();

// The parent: the installation and its daemons, one warm-up run of each kind, then `runs` rounds
// of a start-up and a sign-on; medians, the aim and the steps of the start-up.
int RunStartUpRounds(const std::string& program, int runs);

} // namespace kv::bench
