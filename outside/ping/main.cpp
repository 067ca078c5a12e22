// kvpingd: the stand-in for the maker's usage-ping service. See README.md.

#include "outside/ping/HttpListener.h"
#include "outside/ping/PingService.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Prints the reason and the usage text to stderr and exits with status 2; it never returns, which
// is why number may end on a call to it.
[[noreturn]] void usage(const std::string& why)
{
    std::cerr << "kvpingd: " << why << "\n"
              << "uso: kvpingd --log ARCHIVO [--port N] [--status CODIGO] [--fail TEXTO]\n"
              << "             [--max-connections N] [--max-per-address N] [--request-timeout MS] [--idle-timeout MS]\n";
    std::exit(2);
}

int number(const std::string& text, const std::string& option, int low, int high)
{
    try {
        std::size_t used = 0;
        // std::stoi throws on text with no digits or out of int range, and the catch sends both
        // cases to usage; used must cover the whole text, so "80x" is refused.
        const int n = std::stoi(text, &used);
        if (used == text.size() && n >= low && n <= high) return n;
    } catch (...) {
    }
    usage("número no válido para " + option + ": " + text);
}

struct Options {
    // Port 8077 is used when --port is absent.
    int port = 8077;
    int status = 200;
    std::optional<std::string> log;
    std::string failText;
    kv::ping::ListenerLimits limits;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a last option without one is refused before its name is
        // even checked.
        if (i + 1 >= argc) usage("falta el valor de " + arg);
        const std::string value = argv[++i];
        // Port 0 is allowed, so the listener may pick the port itself; the port printed below is
        // the one Listen returns.
        if (arg == "--port") o.port = number(value, arg, 0, 65535);
        else if (arg == "--status") o.status = number(value, arg, 200, 599);
        else if (arg == "--log") o.log = value;
        else if (arg == "--fail") o.failText = value;
        else if (arg == "--max-connections") o.limits.maxConnections = number(value, arg, 1, 100000);
        else if (arg == "--max-per-address") o.limits.maxPerAddress = number(value, arg, 1, 100000);
        else if (arg == "--request-timeout") o.limits.requestTimeoutMs = number(value, arg, 1, 3600000);
        else if (arg == "--idle-timeout") o.limits.idleTimeoutMs = number(value, arg, 1, 3600000);
        else usage("opción desconocida: " + arg);
    }
    // --log is the only required option.
    if (!o.log) usage("falta --log");
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    // Options are parsed before the QCoreApplication exists, so a usage error exits before it is
    // made.
    QCoreApplication app(argc, argv);
    kv::ping::PingService service(*options.log, options.status, options.failText);
    kv::ping::HttpListener listener(service, options.limits);
    const std::uint16_t port = listener.Listen(static_cast<std::uint16_t>(options.port));
    // Listen returns 0 when it could not listen.
    if (port == 0) {
        std::cerr << "kvpingd: no se pudo escuchar en 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    // std::endl flushes, so a reader of stdout sees this line as soon as the daemon is listening.
    std::cout << "kvpingd: listening on 127.0.0.1:" << port << std::endl;
    return app.exec();   // SIGTERM or SIGINT ends the process; each log line is complete when written
}
