#pragma once
// Starting a program as the desktop shell does: the file resolved ("\" taken as "/", a name
// differing only in case found on disk), its command line split into arguments as the platform's
// programs split theirs (ParamStr rules), the program spawned directly (never through a shell) in
// the working folder, and its exit reaped. The answer is the shell's: above 32 for success, else
// the Windows code of the failure (2 file not found, 3 path not found, 5 access denied, 8 out of
// memory, 11 not a program, 31 no program for a document).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::os {

inline constexpr int ShowHide = 0;
inline constexpr int ShowNormal = 1;
inline constexpr int Show = 5;

std::intptr_t ShellExecute(std::intptr_t ownerWindow, std::string_view verb, std::string_view file,
                           std::string_view parameters, std::string_view folder, int showMode);

// How a started program ended soon after its start. Only its file name: its arguments may hold
// a password.
struct EarlyEnd {
    std::string program;   // the program's file name, without its folder
    int exitCode = 0;      // when it exited
    int signal = 0;        // the signal that ended it; 0 when it exited
    bool Failed() const { return signal != 0 || exitCode != 0; }
};

// What a start may add to the plain one.
struct StartExtras {
    // "NAME=value" entries the program's environment gets over this process's own.
    std::vector<std::string> environment;
    // Told, on a thread of its own, how the program ended when it ended within `watch` of its
    // start, whatever the end. A document handed to the opener is not watched.
    std::function<void(const EarlyEnd&)> onEarlyEnd;
    std::chrono::milliseconds watch{3000};
};

std::intptr_t ShellExecute(std::intptr_t ownerWindow, std::string_view verb, std::string_view file,
                           std::string_view parameters, std::string_view folder, int showMode,
                           const StartExtras& extras);

// A command line's arguments, split by the ParamStr rules: blanks separate arguments, double quotes
// group blanks into one and are dropped.
std::vector<std::string> SplitParameters(std::string_view commandLine);

} // namespace kv::os
