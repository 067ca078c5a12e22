/*
 * Runs the sign-on dialog program as a child with its standard output on a pipe, collects what it
 * writes into a SecretText, then judges the answer by how the child exits. AskPassword follows a
 * fixed order: pipe, spawn, read until end of output, wait for the exit. The child is killed and
 * reaped whenever the deadline passes, the stop descriptor turns readable or the answer grows too
 * long. One deadline covers both the reading and the waiting, and the password is wiped on every
 * outcome but Typed.
 */
#include "outside/logon/PasswordPrompt.h"

#include "runtime/os/CleanSpawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace kv::logond {

namespace {

using Clock = std::chrono::steady_clock;

enum class Reading { Ended, Expired, TooLong };

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Rounds up, so 1.2 ms left gives 2, and gives 0 once the deadline is reached. Each wait is
    // capped at 60 s so the count fits poll's int timeout; callers loop and recompute.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

bool Stopping(int stopFd, int waitMs)
{
    pollfd stop{stopFd, POLLIN, 0};   // a negative descriptor is skipped: then this only waits
    return ::poll(&stop, 1, waitMs) > 0 && (stop.revents & POLLIN);
}

// The program with its standard output on `writeEnd`, its input from /dev/null, no other
// descriptor of the daemon, and the default signal handling (the daemon blocks its stop signals).
pid_t Spawn(const PromptRequest& request, int writeEnd, std::string& failure)
{
    // The program path is also argv[0]; user, company and installation always go as option pairs,
    // even when empty.
    std::vector<std::string> words{request.program.string(), "--user",         request.user,
                                   "--company",              request.company,  "--installation",
                                   request.installation};
    if (!request.notice.empty()) {
        words.emplace_back("--notice");
        words.push_back(request.notice);
    }
    os::SpawnOptions options;
    options.standardOutput = writeEnd;
    options.inputFromNull = true;
    const os::SpawnOutcome outcome = os::spawnClean(request.program, words, options);
    if (outcome.error == 0) return outcome.pid;
    failure = "no se pudo iniciar el diálogo de clave " + words[0] + ": " + std::strerror(outcome.error);
    return -1;
}

// Reads the program's output until it closes it. The chunk buffer is wiped, as it held password bytes.
Reading ReadAnswer(int readEnd, Clock::time_point deadline, int stopFd, SecretText& password)
{
    char chunk[256];
    for (;;) {
        // Both descriptors are polled together so a stop ends the wait at once; the stop is
        // checked before any read.
        pollfd ready[2] = {{readEnd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return Reading::Expired;
        const int count = ::poll(ready, 2, left);
        if (count < 0 && errno != EINTR) return Reading::Expired;
        // A poll that times out or is interrupted just loops; the deadline is checked again at the
        // top.
        if (count <= 0) continue;
        if (ready[1].revents & POLLIN) return Reading::Expired;
        const ssize_t got = ::read(readEnd, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of output, or a read error, ends the reading; whether an answer came is decided
        // later by the exit status.
        if (got <= 0) return Reading::Ended;
        const bool kept = password.Append(std::string_view(chunk, static_cast<std::size_t>(got)));
        // Wiped even when Append refused the bytes.
        OPENSSL_cleanse(chunk, sizeof chunk);
        if (!kept) return Reading::TooLong;
    }
}

// The program's wait status once it ends, or nothing when the deadline passes or the daemon stops.
std::optional<int> WaitExit(pid_t pid, Clock::time_point deadline, int stopFd)
{
    for (;;) {
        int status = 0;
        // WNOHANG keeps the deadline and the stop descriptor in charge: the status is polled about
        // every 10 ms instead of blocking.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        // Any waitpid failure other than EINTR is treated like a timeout, so the caller kills and
        // reaps the child.
        if (done < 0 && errno != EINTR) return std::nullopt;
        const int left = MillisecondsLeft(deadline);
        if (left == 0 || Stopping(stopFd, std::min(left, 10))) return std::nullopt;
    }
}

void Kill(pid_t pid) noexcept
{
    ::kill(pid, SIGKILL);
    // Blocks until the killed child is reaped, so no zombie is left; only EINTR retries.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::string EndText(int status)
{
    if (WIFSIGNALED(status)) return "el diálogo de clave terminó por la señal " + std::to_string(WTERMSIG(status));
    return "el diálogo de clave terminó con el código " + std::to_string(WEXITSTATUS(status));
}

} // namespace

bool DisplayAvailable()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

PromptAnswer AskPassword(const PromptRequest& request, SecretText& password, std::string& failure)
{
    password.Wipe();
    failure.clear();
    int ends[2];
    // O_CLOEXEC keeps both pipe ends out of other programs the daemon executes.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        failure = std::string("no se pudo crear la tubería del diálogo de clave: ") + std::strerror(errno);
        return PromptAnswer::Failed;
    }
    const pid_t pid = Spawn(request, ends[1], failure);
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return PromptAnswer::Failed;
    }
    // Set after the spawn and shared by reading and waiting, so the whole exchange fits within
    // request.wait.
    const Clock::time_point deadline = Clock::now() + request.wait;
    const Reading reading = ReadAnswer(ends[0], deadline, request.stopFd, password);
    ::close(ends[0]);
    // Only a finished output is worth waiting for; a stop, a timeout or an overlong answer goes
    // straight to the kill.
    const std::optional<int> status = reading == Reading::Ended ? WaitExit(pid, deadline, request.stopFd) : std::nullopt;
    if (!status) {
        Kill(pid);
        password.Wipe();
        if (reading != Reading::TooLong) return PromptAnswer::Expired;
        failure = "el diálogo de clave entregó una clave demasiado larga";
        return PromptAnswer::Failed;
    }
    // Exit 0 keeps what was read as the password and exit 1 is a cancel. Any other exit code, or
    // death by a signal, becomes Failed with EndText's description.
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return PromptAnswer::Typed;
    password.Wipe();
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 1) return PromptAnswer::Cancelled;
    failure = EndText(*status);
    return PromptAnswer::Failed;
}

} // namespace kv::logond
