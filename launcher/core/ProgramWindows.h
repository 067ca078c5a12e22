#pragma once
// The window of a program by the program's file name, as the other platform finds a program's
// window by its class: an auxiliary program of this user whose control socket answers and whose
// process was started from a file of that name (compared ignoring case, with or without ".exe").

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace kv::launcher {

std::optional<pid_t> FindProgramWindow(std::string_view fileName);

// Brings the program's window to the front: false when it has no window that answers.
bool ActivateProgramWindow(pid_t window);

} // namespace kv::launcher
