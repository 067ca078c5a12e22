/*
 * Keeps one entry per program and key for the launcher's auxiliary programs, and talks to each
 * through its control socket. RunOrActivate finds or makes the entry through Entry and checks with
 * IsWindowAlive whether its recorded process still answers. If it does not, Start launches the
 * program and AwaitWindow waits up to 20 s for its socket to answer. Once a window is known, the
 * command message is posted and, when asked, an activate request follows. The destructor drains
 * the entries, and CloseEntry asks close-on-exit programs to close, terminating those that give no
 * answer.
 */
#include "launcher/core/TAdministraProcesos.h"

#include "launcher/core/AuxSockets.h"
#include "launcher/core/WindowsArguments.h"
#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"
#include "runtime/os/CleanSpawn.h"
#include "runtime/os/Os.h"
#include "runtime/text/Text.h"

#include <filesystem>

namespace kv::launcher {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Each "caption" try waits 10 ms and there are ten tries at most, so one liveness check spends at
// most about 100 ms waiting on a program that hears but does not answer.
constexpr auto AliveAnswerTime = 10ms;
constexpr int AliveTries = 10;
// A started program gets 20 s to answer, checked every 100 ms, so it is polled at most 200 times.
constexpr auto StartWait = 20000ms;
constexpr auto StartPoll = 100ms;
constexpr auto ActivatePause = 1000ms;
constexpr auto CloseAnswerTime = 100ms;


// The program's file: in the start folder when one is set; a name written the other platform's way
// ("\" separators, another case) is found as it is on disk.
fs::path programFile(const std::string& startFolder, const std::string& program)
{
    std::string name = program;
    // An empty start folder leaves the name as given; otherwise a separator is added only when the
    // folder lacks one, so "/opt/kv" and "/opt/kv/" both give "/opt/kv/prog".
    if (!startFolder.empty()) {
        name = startFolder;
        if (name.back() != '/' && name.back() != '\\')
            name += '/';
        name += program;
    }
    if (const auto found = os::findPathIgnoringCase(name, fs::current_path()))
        return *found;
    // With no match on disk, the name is used as built, without any case correction.
    return fs::path(name);
}

} // namespace

bool TAdministraProcesos::IsWindowAlive(pid_t window, AuxChild* process)
{
    // With a process handle, a child that has ended counts as dead without its socket being asked.
    if (process && !process->Running())
        return false;
    fs::path socket;
    try {
        socket = AuxControlSocket(window);
    } catch (const Exception&) {
        // A socket path that cannot be formed counts as not alive rather than raising.
        return false;
    }
    // An answer ends the loop with true and a socket nobody listens on ends it with false; any
    // other outcome is tried again, up to 10 times.
    for (int attempt = 0; attempt < AliveTries; ++attempt) {
        const AskOutcome outcome = AskLine(socket, "caption", AliveAnswerTime);
        if (outcome.state == AskState::Answered)
            return true;
        if (outcome.state == AskState::NobodyListens)
            return false;
    }
    return false;
}

TProceso& TAdministraProcesos::Entry(const std::string& program, const std::string& key,
                                     const std::string& parameters, bool closeOnExit)
{
    // Program and key are matched ignoring case, so a later request that differs only in case
    // reuses the entry, and its parameters and closeOnExit are not stored.
    for (auto& entry : procesos_) {
        if (text::equalsIgnoreCase(entry->program, program) && text::equalsIgnoreCase(entry->key, key))
            return *entry;
    }
    auto entry = std::make_unique<TProceso>();
    entry->program = text::upper(program);
    entry->key = text::upper(key);
    entry->parameters = parameters;
    entry->closeOnExit = closeOnExit;
    procesos_.push_back(std::move(entry));
    // Entries live in unique_ptrs, so the returned reference stays valid when later push_backs
    // grow the vector.
    return *procesos_.back();
}

void TAdministraProcesos::RunOrActivate(const std::string& program, const std::string& parameters,
                                        std::uint32_t message, std::int64_t firstParameter, bool activate,
                                        const std::string& key, bool closeOnExit)
{
    TProceso& entry = Entry(program, key, parameters, closeOnExit);
    if (!entry.window || !IsWindowAlive(*entry.window, entry.process.get())) {
        // The stale window is dropped before the restart, so a failed silent start leaves the
        // entry with no window.
        entry.window.reset();
        Start(entry, program, parameters);
    }
    // A window is missing here when a silent start failed or the program never answered within the
    // wait; in either case nothing is posted.
    if (!entry.window)
        return;
    const fs::path socket = AuxControlSocket(*entry.window);
    // For example, message 1025 with parameter 7 goes out as the line "msg 1025 7".
    PostLine(socket, "msg " + std::to_string(message) + " " + std::to_string(firstParameter));
    if (activate) {
        sleeper().sleep(ActivatePause);
        PostLine(socket, "activate");
    }
}

// The program is started from its file with this request's parameters split by the other
// platform's rules (never through a shell); the file itself is the first argument, whole, even with
// blanks in it.
void TAdministraProcesos::Start(TProceso& entry, const std::string& program, const std::string& parameters)
{
    const fs::path file = programFile(StartFolder, program);
    std::vector<std::string> arguments {file.string()};
    for (auto& argument : SplitWindowsArguments(parameters))
        arguments.push_back(std::move(argument));
    const os::SpawnOutcome outcome = os::spawnClean(file, arguments);
    // In silent mode the entry keeps its old process handle and no window, so RunOrActivate posts
    // nothing.
    if (outcome.error != 0) {
        if (Silent)
            return;
        throw Exception("No se pudo crear el proceso");
    }
    entry.process = std::make_unique<AuxChild>(outcome.pid);   // the old handle is closed here
    // The window is the child's own pid, recorded once its socket answers.
    entry.window = AwaitWindow(*entry.process);
}

std::optional<pid_t> TAdministraProcesos::AwaitWindow(AuxChild& child)
{
    const auto start = clock().steadyNow();
    // The steady clock is used so that changes to the wall clock neither cut this wait short nor
    // stretch it.
    while (clock().steadyNow() - start < StartWait) {
        // A program that ended will never show a window: no point waiting out the time.
        if (!child.Running())
            return std::nullopt;
        if (IsWindowAlive(child.Pid(), &child))
            return child.Pid();
        sleeper().sleep(StartPoll);
    }
    // After 20 s without an answer the child is left running, with no window recorded.
    return std::nullopt;
}

void TAdministraProcesos::CloseEntry(TProceso& entry)
{
    // Only entries marked close-on-exit that have both a window and a process are touched; all
    // others are left running.
    if (!entry.closeOnExit || !entry.window || !entry.process)
        return;
    fs::path socket;
    try {
        socket = AuxControlSocket(*entry.window);
    } catch (const Exception&) {
        entry.process->Terminate();
        return;
    }
    // Anything other than an answer within 100 ms, including nobody listening, ends in Terminate.
    if (AskLine(socket, "close", CloseAnswerTime).state != AskState::Answered)
        entry.process->Terminate();
}

TAdministraProcesos::~TAdministraProcesos()
{
    while (!procesos_.empty()) {
        // Entries are closed front to back, in the order they were first asked for, each one taken
        // out of the vector before it is closed and freed at the end of its pass.
        auto entry = std::move(procesos_.front());
        procesos_.erase(procesos_.begin());
        CloseEntry(*entry);
    }
}

} // namespace kv::launcher
