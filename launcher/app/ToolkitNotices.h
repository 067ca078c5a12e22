#pragma once
// The toolkit's and the web engine's notices (information and debugging messages, such as the
// engine's word that its sandbox is off when the launcher runs as root) go to the launcher's log,
// not to the terminal the user started it from: they are in English and ask nothing of the user.
// Warnings and worse still reach the terminal as before, and the log too.

namespace kv::launcher {

// Installs the message handler; call it before the application object is made.
void KeepToolkitNoticesInTheLog();

} // namespace kv::launcher
