#pragma once
// The auxiliary programs the launcher starts itself (the on-screen keyboard is one): asking for a
// program that already runs sends it a command message, and activates it when asked, instead of
// starting it again; the programs marked for it are closed when the manager goes.
//
// An auxiliary program's main thread listens on its control socket "kvaux-<pid>" in the user's
// runtime folder (AuxSockets.h); that socket is the program's window. Each request is one line,
// answered with one line once handled:
//   "caption"     -> the window's caption (may be empty)
//   "msg <n> <w>" -> "ok"; the message n with first parameter w (and 0)
//   "activate"    -> "ok"; the window (or its active pop-up) brought to the front
//   "close"       -> "ok"; then the program closes its window and ends
// Only peers of the same user are served.

#include "launcher/core/AuxChild.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::launcher {

class TProceso {
public:
    std::string program;                    // upper-cased; with `key`, the entry's identity
    std::string key;                        // upper-cased
    std::optional<pid_t> window;            // the process whose control socket answered
    std::unique_ptr<AuxChild> process;      // replaced (the old one closed) by a new start
    std::string parameters;                 // as given
    bool closeOnExit = false;
};

class TAdministraProcesos {
public:
    TAdministraProcesos() = default;
    // Asks every program marked close-on-exit to close (SIGTERM when it does not answer) and frees
    // every entry.
    ~TAdministraProcesos();
    TAdministraProcesos(const TAdministraProcesos&) = delete;
    TAdministraProcesos& operator=(const TAdministraProcesos&) = delete;

    // Starts the program unless it runs under this key (ignoring case), then posts it `message` with
    // `firstParameter` and, with `activate`, brings it to the front after a pause of 1000 ms.
    // Raises "No se pudo crear el proceso" when it cannot start and the manager is not silent.
    void RunOrActivate(const std::string& program, const std::string& parameters, std::uint32_t message,
                       std::int64_t firstParameter, bool activate, const std::string& key, bool closeOnExit);

    // When set, program names are taken relative to this folder.
    std::string StartFolder;
    // A failed start leaves the entry without a window instead of raising.
    bool Silent = false;

    const std::vector<std::unique_ptr<TProceso>>& Procesos() const { return procesos_; }

    // Alive: the program still runs and its control socket answers "caption" within 10 ms, on one
    // of up to 10 tries (a hung program answers none).
    static bool IsWindowAlive(pid_t window, AuxChild* process = nullptr);

private:
    TProceso& Entry(const std::string& program, const std::string& key, const std::string& parameters,
                    bool closeOnExit);
    void Start(TProceso& entry, const std::string& program, const std::string& parameters);
    std::optional<pid_t> AwaitWindow(AuxChild& child);
    static void CloseEntry(TProceso& entry);

    std::vector<std::unique_ptr<TProceso>> procesos_;
};

} // namespace kv::launcher
