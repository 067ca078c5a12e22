#pragma once
// The local sockets through which the launcher and its auxiliary programs reach each other: one
// folder per user, closed to everybody else, holding the message bus of each installation
// ("bus-<installation>") and the control socket of each auxiliary program ("kvaux-<pid>").
//
// The folder is KOVEX_RUNTIME_DIR when set, else XDG_RUNTIME_DIR/kovex, else /tmp/kovex-<uid>. It is
// made with mode 0700 when missing; a folder that is not a real folder owned by this user and
// closed to group and others is refused (someone else could then read or replace our sockets).
// The auxiliary programs find their folder by the same rule, from the environment they inherit.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv::launcher {

// Raises kv::Exception with the reason when the folder cannot be made or is not safe.
std::filesystem::path AuxRuntimeFolder();
std::filesystem::path AuxControlSocket(pid_t pid);
std::filesystem::path MessageBusSocket(std::string_view installation);

// True when the peer of the connected local socket `fd` runs as this process's effective user.
bool PeerIsSameUser(int fd);

// True when a program accepts connections at `socket` (a socket file left by an ended one does not).
bool SomebodyListens(const std::filesystem::path& socket);

// One line to a listening local socket, without waiting for what it does with it: false when
// nobody listens there.
bool PostLine(const std::filesystem::path& socket, std::string_view line);

enum class AskState { Answered, NobodyListens, NoAnswer };
struct AskOutcome {
    AskState state = AskState::NobodyListens;
    std::string answer;   // the answer line without its line end
};
// One line to a listening local socket and its one-line answer, waited for at most `timeout`.
AskOutcome AskLine(const std::filesystem::path& socket, std::string_view line, std::chrono::milliseconds timeout);

} // namespace kv::launcher
