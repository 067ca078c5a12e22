#pragma once
// Asking the user for the password of a sign-on that has none: kvlogond starts the sign-on dialog
// program (dialog/, `kvlogon-dialog`) with posix_spawn, never through a shell, and reads what the
// user typed from the program's standard output. User, company and installation go on its command
// line (they are not secret); the password travels only through the pipe and is kept in a
// SecretText. The program answers with its exit code: 0 typed (the password on its output),
// 1 cancelled, anything else a failure.
//
// The wait is bounded, and ends early when the daemon stops: past either the program is killed.

#include "outside/logon/SecretText.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace kv::logond {

// The longest password the dialog may hand over, in bytes; a longer answer is a failure.
inline constexpr std::size_t MaxTypedPasswordBytes = 1024;
// How many times one sign-on asks for the password before it answers that it was wrong.
inline constexpr int PasswordTries = 3;

enum class PromptAnswer {
    Typed,       // the password is in the SecretText
    Cancelled,   // the user closed the dialog without a password
    Expired,     // no answer within the wait, or the daemon is stopping: the dialog was killed
    Failed,      // the program could not start, died or answered out of turn
};

struct PromptRequest {
    std::filesystem::path program;
    std::string user;
    std::string company;
    std::string installation;
    std::chrono::milliseconds wait{std::chrono::minutes(5)};
    int stopFd = -1;   // readable once the daemon is stopping; -1 for none
    std::string notice;   // why the password is asked again; empty the first time (no --notice)
};

// True when this process has a display to show a dialog on: DISPLAY or WAYLAND_DISPLAY set and
// not empty.
bool DisplayAvailable();

// Shows the dialog and waits for its answer. `password` receives the typed text on Typed and is
// left empty otherwise; `failure` says why on Failed (never holds the password).
PromptAnswer AskPassword(const PromptRequest& request, SecretText& password, std::string& failure);

} // namespace kv::logond
