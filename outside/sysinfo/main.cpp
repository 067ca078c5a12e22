// kvsysinfod: the local system-information service of this machine. See README.md.

#include "outside/sysinfo/ServiceLimits.h"
#include "outside/sysinfo/SysInfoServer.h"
#include "outside/sysinfo/SysInfoService.h"
#include "platform/crypto/EncryptText.h"
#include "platform/db/HexText.h"
#include "platform/sysinfo/ServiceState.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "runtime/ini/IniFile.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/resource.h>

namespace {

using namespace kv::sysinfo;

// A field stays empty unless its option was given, so run can tell a command-line value from one
// left to the settings or the defaults.
struct Options {
    std::optional<int> port;
    std::optional<std::string> keyFile, dataFolder, pidFile, unixSocket, encipherKey;
};

// Exit status 2 keeps usage errors apart from the status 1 that main returns when the service
// fails.
[[noreturn]] void usage(const char* why)
{
    std::cerr << "kvsysinfod: " << why << "\n"
              << "usage: kvsysinfod [--port N] [--unix-socket PATH] [--key FILE] [--data DIR] [--pid-file FILE]\n"
              << "       kvsysinfod --encipher PUBLIC_KEY.pem < secret\n";
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so an option given last without one is refused; the value is
        // consumed here and is never read as an option.
        if (i + 1 >= argc) usage(("falta el valor de " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--port") {
            try {
                // std::stoi throws on text with no leading number, and both of its exceptions
                // become a usage error; trailing text is accepted, so "80x" gives 80.
                o.port = std::stoi(value);
            } catch (...) {
                usage("puerto no válido");
            }
            if (*o.port < 0 || *o.port > 65535) usage("puerto no válido");
        } else if (arg == "--key") o.keyFile = value;
        else if (arg == "--data") o.dataFolder = value;
        else if (arg == "--pid-file") o.pidFile = value;
        else if (arg == "--unix-socket") o.unixSocket = value;
        else if (arg == "--encipher") o.encipherKey = value;
        else usage(("opción desconocida " + arg).c_str());
    }
    return o;
}

// Prints the record value of a dictionary password: "<Y>" and the hexadecimal cipher text.
int encipher(const std::string& publicKey)
{
    // Reads all of standard input and then trims trailing line ends, so a secret piped with a
    // final newline is enciphered without it.
    std::string secret((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
    std::cout << "<Y>" << kv::TextToHex(kv::EncryptText(secret, publicKey)) << std::endl;
    return 0;
}

// The limits on openings and connections (Services.Ini) bound the service's descriptors; set high,
// they may allow more than the usual soft limit (1024).
void raiseDescriptorLimit()
{
    rlimit limit{};
    // Nothing is done if the limit cannot be read or the soft limit already equals the hard one; a
    // failing setrlimit is ignored and the old limit stays.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

int run(const Options& options)
{
    SysInfoSettings settings = LoadSysInfoSettings();
    if (options.port) settings.port = static_cast<std::uint16_t>(*options.port);
    if (options.keyFile) settings.channelKeyFile = *options.keyFile;
    if (options.pidFile) settings.pidFile = *options.pidFile;
    // An empty --unix-socket turns the socket off even when the settings name one; a relative path
    // is made absolute against the current directory.
    if (options.unixSocket)
        settings.unixSocket = options.unixSocket->empty() ? std::filesystem::path()
                                                          : std::filesystem::absolute(*options.unixSocket);
    const ServiceLimits limits = LoadServiceLimits(ServicesIniPath());
    std::filesystem::path data = options.dataFolder ? std::filesystem::path(*options.dataFolder)
                                                    : CommonDataFolder() / "SysInfo";
    // Without --data, a DataFolder in Services.Ini wins over the default; a relative one is taken
    // under the common data folder, just as the default SysInfo is.
    if (!options.dataFolder) {
        const std::string configured = kv::IniFile(ServicesIniPath()).readString(kServicesSection, "DataFolder", "");
        if (!configured.empty())
            data = std::filesystem::path(configured).is_absolute() ? std::filesystem::path(configured)
                                                                    : CommonDataFolder() / configured;
    }

    const auto previous = PidFile::Read(settings.pidFile);
    // Any recorded state other than stopped refuses the start, including a pid file left at
    // start-pending or stop-pending.
    if (previous && *previous != ServiceStopped) {
        std::cerr << "kvsysinfod: ya está en ejecución (" << settings.pidFile.string() << ")\n";
        return 1;
    }

    // Signals are taken by sigwait below, never by the serving threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocked before the server starts its threads, which inherit the mask, so SIGTERM and SIGINT
    // reach only the sigwait below.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // A closed terminal or a reload request must not stop the service. Records are read on every
    // request; the settings it listens with take effect at its next start.
    std::signal(SIGHUP, SIG_IGN);

    // The pid file moves through start-pending, running, stop-pending and stopped, and
    // start-pending is written before anything in the block below can fail.
    PidFile::Write(settings.pidFile, ServiceStartPending);
    try {
        const ChannelKey key = ReadChannelKey(settings.channelKeyFile);
        SysInfoService service{RecordStore(data)};
        // Raised before the server binds its listeners and opens connections, so those descriptors
        // fall under the higher limit.
        raiseDescriptorLimit();
        SysInfoServer server(service, key, {settings.port, settings.unixSocket}, limits);
        server.Start();
        PidFile::Write(settings.pidFile, ServiceRunning);
        std::cout << "kvsysinfod: listening on 127.0.0.1:" << server.port();
        if (!settings.unixSocket.empty()) std::cout << " and " << settings.unixSocket.string();
        std::cout << std::endl;

        int signal = 0;
        // Blocks until SIGTERM or SIGINT arrives; either one leads to an orderly stop.
        sigwait(&signals, &signal);
        PidFile::Write(settings.pidFile, ServiceStopPending);
        server.Stop();
    } catch (...) {
        // On any failure the pid file is set back to stopped, so the next start is not refused,
        // and the exception goes on to main.
        PidFile::Write(settings.pidFile, ServiceStopped);
        throw;
    }
    PidFile::Write(settings.pidFile, ServiceStopped);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const Options options = parse(argc, argv);
        // Enciphering needs no service: no settings are loaded and the pid file is not touched.
        if (options.encipherKey) return encipher(*options.encipherKey);
        return run(options);
    } catch (const std::exception& e) {
        // A failure in run ends the process with status 1 after a single line on standard error.
        std::cerr << "kvsysinfod: " << e.what() << "\n";
        return 1;
    }
}
