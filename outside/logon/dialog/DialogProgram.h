#pragma once
// The program kvlogon-dialog around the sign-on dialog, as kvlogond runs it:
//
//   kvlogon-dialog --user USER --company COMPANY --installation INSTALLATION [--notice TEXT]
//
// The notice, when given, says why the password is asked again (the last one typed was wrong).
// It shows the dialog; on "Aceptar" it writes the typed password as UTF-8, nothing before or after
// it, to its standard output and exits 0; on cancel it writes nothing and exits 1. Bad arguments or
// an output it cannot write exit 2. The password is never on a command line and never logged.

#include "outside/logon/dialog/SignOnDialog.h"

#include <optional>

namespace kv::logond {

inline constexpr int DialogTyped = 0;
inline constexpr int DialogCancelled = 1;
inline constexpr int DialogFailed = 2;

// The facts named on the command line (argv[0] is the program); nothing when an option is unknown,
// repeated, or lacks its value, or the user is missing.
std::optional<SignOnFacts> ParseDialogArguments(int argc, const char* const argv[]);

// Shows the dialog modally and hands the password over on `out`; the exit code above.
int RunSignOnDialog(const SignOnFacts& facts, int out);

} // namespace kv::logond
