// A second program for the tests of the auxiliary processes and the bus:
//   aux_peer send <socket> <name> <first> <second>  sends one message on the bus, exit 0 when written
//   aux_peer hang <n>    answers the first n "caption" requests on its control socket, then hangs;
//                        SIGUSR1 makes it hang at once (a test's handshake, free of timing)
//   aux_peer quiet       runs without ever opening a control socket (a window that never shows)
//   aux_peer exit        ends at once
//   aux_peer args <file> writes each further argument on a line of <file>, then ends

#include "launcher/core/AuxSockets.h"
#include "launcher/core/MessageBus.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string readLine(int fd)
{
    std::string line;
    char c = 0;
    while (line.size() < 256 && ::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

volatile std::sig_atomic_t hangNow = 0;

void onHangSignal(int) { hangNow = 1; }

int hang(int answers)
{
    struct sigaction action {};
    action.sa_handler = onHangSignal;   // no SA_RESTART: a waiting accept returns at once
    ::sigaction(SIGUSR1, &action, nullptr);
    const std::string path = kv::launcher::AuxControlSocket(::getpid()).string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        std::perror("aux_peer hang");
        return 2;
    }
    while (answers > 0 && !hangNow) {
        const int connection = ::accept(fd, nullptr, nullptr);
        if (connection < 0)
            continue;
        if (hangNow)
            break;   // this request stays unanswered, like the ones still waiting
        if (readLine(connection) == "caption") {
            ::send(connection, "peer\n", 5, MSG_NOSIGNAL);
            --answers;
        }
        ::close(connection);
    }
    for (;;)
        ::pause();   // later connections wait in the backlog, never answered, until SIGTERM
}

int writeArguments(int argc, char** argv)
{
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out)
        return 2;
    for (int i = 3; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    return std::fclose(out) == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "send" && argc == 6) {
        const kv::launcher::BusMessage message {argv[3], std::stoll(argv[4]), std::stoll(argv[5])};
        return kv::launcher::MessageBus::Send(argv[2], message) ? 0 : 1;
    }
    if (mode == "hang" && argc == 3)
        return hang(std::stoi(argv[2]));
    if (mode == "quiet") {
        for (;;)
            ::pause();
    }
    if (mode == "exit")
        return 0;
    if (mode == "args" && argc >= 3)
        return writeArguments(argc, argv);
    std::fprintf(stderr, "usage: aux_peer send <socket> <name> <first> <second> | hang <n> | quiet | exit | args <file> ...\n");
    return 2;
}
