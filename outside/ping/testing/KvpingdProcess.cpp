/*
 * Runs kvpingd as a child process for tests. The constructor makes a fresh temporary folder, puts
 * "--port 0" and a log path inside that folder ahead of the caller's arguments, and hands them to
 * ListeningProcess. The destructor destroys the ListeningProcess before removing the folder.
 * logLines reads the log back. ClosedPort and RawExchange are raw loopback socket helpers for
 * requests an ordinary client would not send.
 */
#include "outside/ping/testing/KvpingdProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kv::ping::testing {

namespace fs = std::filesystem;

KvpingdProcess::KvpingdProcess(const std::string& program, std::vector<std::string> arguments)
{
    // mkdtemp replaces the six X characters in place, so pattern must be a writable buffer; the
    // constructor throws when the folder cannot be made.
    std::string pattern = (fs::temp_directory_path() / "kvpingd-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
    // The caller's arguments come after these, and parse assigns options in order, so a repeated
    // --port or --log there overrides these.
    std::vector<std::string> all{"--port", "0", "--log", (folder_ / "pings.log").string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    process_ = std::make_unique<os::testing::ListeningProcess>(program, std::move(all));
}

KvpingdProcess::~KvpingdProcess()
{
    // The process object goes first, then the folder; errors from removing it are ignored.
    process_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::vector<std::string> KvpingdProcess::logLines() const
{
    std::vector<std::string> lines;
    // A missing log yields no lines rather than an error.
    std::ifstream in(folder_ / "pings.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int ClosedPort()
{
    // Binding without a port makes the kernel pick a free loopback port, which getsockname reads
    // back; after close nothing listens there.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string RawExchange(int port, std::string_view request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("connect");
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        // A failed or zero send stops sending, but the answer is still read.
        if (n <= 0) break;   // the server may answer and close before reading everything
        sent += std::size_t(n);
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Polls in 200 ms steps so the 10-second deadline is checked between waits; whatever
        // arrived is returned when the deadline passes.
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the server closed; an error also ends reading.
        if (n <= 0) break;
        answer.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return answer;
}

} // namespace kv::ping::testing
