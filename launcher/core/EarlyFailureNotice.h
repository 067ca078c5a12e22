#pragma once
// A program the launcher started that ends with a failure in its first seconds (a module program
// that found no session, a sibling tool that refused its command line) would otherwise vanish
// without a word. The start watches it (ShellExecuteProgram); such an end is logged and handed to
// the notice the program's window sets, which shows it to the user. The text names the program's
// file and its exit status, never its arguments: one of them may be a password.

#include "runtime/os/ShellExecute.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kv::launcher {

// How long after its start a program's failure is still taken as its start failing.
inline constexpr std::chrono::milliseconds EarlyFailureWatch{3000};

// The text shown for an end; nothing for a program that ended well.
std::optional<std::string> EarlyFailureText(const os::EarlyEnd& end);

// Who shows the texts. It is called on the thread that saw the program end, never the GUI
// thread: it must hand the text over, not show it there. Setting another (or an empty one) waits
// for a call in progress, so the old one is never called after it is replaced.
using EarlyFailureShow = std::function<void(const std::string& text)>;
void SetEarlyFailureNotice(EarlyFailureShow show);

// Logs a failed end and tells the notice (when one is set); an end that went well is dropped.
void ReportEarlyEnd(const os::EarlyEnd& end) noexcept;

} // namespace kv::launcher
