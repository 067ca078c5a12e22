/*
 * Finds the per-user runtime folder and the socket paths in it, and carries one-line requests over
 * local stream sockets. Every path starts from AuxRuntimeFolder, which checks the folder on each
 * call. PostLine and AskLine connect without blocking, send one newline-ended line and close;
 * AskLine also waits for one reply line under a single deadline.
 */
#include "launcher/core/AuxSockets.h"

#include "runtime/core/Exceptions.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kv::launcher {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MaxAnswer = 4096;

// An unset variable and an empty one both count as absent, so an empty value falls through to the
// next choice.
std::optional<std::string> variable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

void ensurePrivateFolder(const fs::path& folder)
{
    // EEXIST is tolerated because the checks below decide whether an existing folder will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw Exception("No se pudo crear la carpeta " + folder.string() + ": " + std::strerror(errno));
    // lstat, not stat, so a symlink to a folder fails S_ISDIR and is refused.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw Exception("No se pudo leer la carpeta " + folder.string() + ": " + std::strerror(errno));
    // The 077 bits are group and others: for example, mode 0750 leaves 050 and is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        throw Exception("La carpeta " + folder.string() + " no es privada del usuario");
}

// A name safe as one path component after its prefix: letters, digits, '.' and '-' as they are,
// anything else as '_' and two hexadecimal digits, so different names stay different.
std::string componentOf(std::string_view name)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '-' || c == '.') {
            out += c;
        } else {
            out += '_';
            // For example, a space (0x20) becomes "_20"; '_' itself is escaped as "_5F", so "a_20"
            // gives "a_5F20" while "a " gives "a_20", and the two stay different.
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
    return out;
}

// A connected stream socket to `socket`, or -1 (errno kept) when nobody listens there. The connect
// never waits: a program that stopped accepting fills its backlog, and a blocking connect would then
// hang the launcher with it (errno EAGAIN says so).
int connectTo(const fs::path& socket)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    // sun_path also needs room for the terminating NUL, hence >=.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        // With MSG_NOSIGNAL, a peer that closed gives EPIPE here instead of a SIGPIPE that would
        // end the process.
        const ssize_t written = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool sendRequest(int fd, std::string_view line)
{
    std::string text(line);
    text += '\n';
    return writeAll(fd, text);
}

// Reads up to the first line end within `timeout` (a monotonic deadline, not per read).
std::optional<std::string> readAnswer(int fd, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string answer;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry {fd, POLLIN, 0};
        // A deadline already passed polls with 0 and returns at once, and ready 0 means the time
        // ran out.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[512];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        answer.append(buffer, static_cast<std::size_t>(got));
        // Only the text before the first newline is kept; any bytes after it are dropped.
        if (const auto end = answer.find('\n'); end != std::string::npos) {
            answer.resize(end);
            return answer;
        }
        // A peer that never sends a newline is cut off once more than MaxAnswer bytes have
        // gathered.
        if (answer.size() > MaxAnswer)
            return std::nullopt;
    }
}

} // namespace

fs::path AuxRuntimeFolder()
{
    // An explicit KOVEX_RUNTIME_DIR is used as it is, with no kovex subfolder added.
    if (const auto chosen = variable("KOVEX_RUNTIME_DIR")) {
        ensurePrivateFolder(*chosen);
        return *chosen;
    }
    fs::path folder;
    if (const auto runtime = variable("XDG_RUNTIME_DIR"))
        folder = fs::path(*runtime) / "kovex";
    else
        folder = fs::path("/tmp") / ("kovex-" + std::to_string(::geteuid()));
    // mkdir makes only the last component, so a missing parent fails with the create error.
    ensurePrivateFolder(folder);
    return folder;
}

fs::path AuxControlSocket(pid_t pid)
{
    return AuxRuntimeFolder() / ("kvaux-" + std::to_string(pid));
}

fs::path MessageBusSocket(std::string_view installation)
{
    return AuxRuntimeFolder() / ("bus-" + componentOf(installation));
}

bool PeerIsSameUser(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    // A failed or short read of the credentials counts as a different user.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

bool SomebodyListens(const fs::path& socket)
{
    const int fd = connectTo(socket);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool PostLine(const fs::path& socket, std::string_view line)
{
    const int fd = connectTo(socket);
    if (fd < 0)
        return false;
    // Success means the line was handed to the socket, not that the peer read it.
    const bool sent = sendRequest(fd, line);
    ::close(fd);
    return sent;
}

AskOutcome AskLine(const fs::path& socket, std::string_view line, std::chrono::milliseconds timeout)
{
    const int fd = connectTo(socket);
    if (fd < 0)   // a full backlog: someone listens but does not accept
        return {errno == EAGAIN ? AskState::NoAnswer : AskState::NobodyListens, {}};
    AskOutcome outcome {AskState::NoAnswer, {}};
    // A failed send and a reply that never comes in time both leave NoAnswer.
    if (sendRequest(fd, line)) {
        if (auto answer = readAnswer(fd, timeout)) {
            outcome.state = AskState::Answered;
            outcome.answer = std::move(*answer);
        }
    }
    ::close(fd);
    return outcome;
}

} // namespace kv::launcher
