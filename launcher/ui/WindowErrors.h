#pragma once
// Where the windows' actions hand their failures: to the application's exception handler, as the
// failures that reach the event loop go, so that each is logged and shown the one way. The launcher's
// application object sets the handler; without one (a window on its own, in tests) each window shows
// its failures itself.

#include <exception>
#include <functional>
#include <string>

class QObject;

namespace kv {
class TVarResult;
}

namespace kv::launcher {

using WindowErrorHandler = std::function<void(QObject* receiver, std::exception_ptr error)>;
void SetWindowErrorHandler(WindowErrorHandler handler);
// False when no handler is set (nothing is done then).
bool HandleWindowError(QObject* receiver, std::exception_ptr error);

// The text an error box shows: the message, or, for an error that came without one (a server that
// left it empty), a generic text that names the error's kind. A box is never empty.
std::string ErrorBoxText(const std::string& message, const std::string& kind);
// The same for a result. An error the catalogue does not know (code 0) shows the catalogue's
// generic text and, below it, the failure's own message: without it the user would not learn what
// went wrong (a help viewer that is not set up, a file that could not be moved).
std::string ResultBoxText(const TVarResult& result, const std::string& kind);
// The same for a failure: its message and its class's name.
std::string ErrorBoxText(std::exception_ptr error);
// Writes the failure to the process's log, with `where` it was caught.
void LogWindowError(std::exception_ptr error, const std::string& where);

} // namespace kv::launcher
