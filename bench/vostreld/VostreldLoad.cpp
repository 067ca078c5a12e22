// Load driver of the server host daemon: starts vostreld (and kvsysinfod) on a copy of the demo
// installation in a temporary folder, then N clients, each with one connection, walk a fixed number
// of rounds (sign on, CanI, a 20-entry menu, sign off) at the same time, first over loopback TCP
// and then over the Unix socket, as the demo user (password) and as this account (a network user:
// no password check). Before the rounds each client times the cheapest round trips on the same
// connection: a name looked up (GetIDsOfNames, no object work) and Alive (an activation that reads
// nothing). Prints medians and 99th percentiles per call kind and the rounds per second. Then a
// sign-on-only phase (sign on, sign off) gives sign-ons per second. Each phase connects anew.

#include "bench/vostreld/LoadModule.h"
#include "demo/remote/DemoServices.h"
#include "demo/walk/DemoWalk.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/os/Os.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace kv::demo;
using namespace vostreldbench;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Options {
    int clients = 8;
    int rounds = 200;
    int seconds = 120;   // each phase stops starting rounds after this
    int workers = 8;
    std::string library = KV_VOSTREL_LIBRARY;   // another build's libvostrel, to compare with
};

// Per call kind, the durations of every call of every client, in microseconds.
using Timings = std::map<std::string, std::vector<double>>;

// What the clients of a phase do on their connection.
enum class Phase { Echo, Walk, SignOn };

struct PhaseResult {
    Timings timings;
    long rounds = 0;
    double wallSeconds = 0;
    std::string failure;
};

struct Scenario {
    std::string name;
    DaemonAddress daemon;
    std::string user;       // DOMAIN\user
    std::string password;   // enciphered; empty for the network user
};

template <class Call>
auto Timed(std::vector<double>& into, Call call)
{
    const auto started = Clock::now();
    auto result = call();
    into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    return result;
}

// One client: connects once, then makes its rounds.
void RunClient(const Scenario& s, const Options& o, Phase phase, int client, Clock::time_point deadline,
               Timings& timings, long& rounds)
{
    RemoteSession session(s.daemon);
    const std::string terminal = "CARGA-" + std::to_string(client);
    const bool signOnOnly = phase == Phase::SignOn;
    for (int i = 0; i < o.rounds && Clock::now() < deadline && phase == Phase::Echo; ++i) {
        Timed(timings["GetIDsOfNames"], [&] { return session.LookUpName("CanI"); });
        Timed(timings["Alive"], [&] { return session.Alive(); });
        ++rounds;
    }
    for (int i = 0; i < o.rounds && Clock::now() < deadline && phase != Phase::Echo; ++i) {
        const SignOnAnswer answer =
            Timed(timings["Login"], [&] { return session.Login(DemoServices::Installation, s.user, s.password, terminal, DemoCompany); });
        if (!answer.ok) throw CallFailure("Login: usuario o clave no válidos");
        if (!signOnOnly) {
            Timed(timings["CanI"], [&] { return session.CanI(answer.descriptor, DemoProcess); });
            const auto menu = Timed(timings["GetMenuItems (20)"], [&] { return session.GetMenuItems(answer.descriptor, kLoadModule); });
            if (menu.size() != kLoadMenuEntries)
                throw CallFailure("GetMenuItems: " + std::to_string(menu.size()) + " entradas");
        }
        Timed(timings["LogOut"], [&] { session.LogOut(answer.descriptor); return 0; });
        ++rounds;
    }
}

PhaseResult RunPhase(const Scenario& s, const Options& o, Phase phase)
{
    std::vector<Timings> timings(o.clients);
    std::vector<long> rounds(o.clients, 0);
    std::mutex failureLock;
    PhaseResult result;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    Clock::time_point started;
    std::vector<std::thread> clients;
    for (int c = 0; c < o.clients; ++c)
        clients.emplace_back([&, c] {
            ++ready;
            while (!go) std::this_thread::yield();
            try {
                RunClient(s, o, phase, c, started + std::chrono::seconds(o.seconds), timings[c], rounds[c]);
            } catch (const std::exception& e) {
                const std::lock_guard lock(failureLock);
                if (result.failure.empty()) result.failure = "cliente " + std::to_string(c) + ": " + e.what();
            }
        });
    while (ready < o.clients) std::this_thread::yield();
    started = Clock::now();
    go = true;
    for (std::thread& t : clients) t.join();
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (int c = 0; c < o.clients; ++c) {
        result.rounds += rounds[c];
        for (auto& [kind, values] : timings[c])
            result.timings[kind].insert(result.timings[kind].end(), values.begin(), values.end());
    }
    return result;
}

double Percentile(std::vector<double>& values, double share)
{
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(share * (values.size() - 1) + 0.5));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void Report(const Scenario& s, const Options& o, PhaseResult echo, PhaseResult walk, PhaseResult signOns)
{
    walk.timings.merge(echo.timings);
    std::cout << "\n" << s.name << " (" << o.clients << " clientes x " << o.rounds << " vueltas)\n";
    std::cout << "  " << std::left << std::setw(20) << "llamada" << std::right << std::setw(12) << "mediana ms"
              << std::setw(12) << "p99 ms" << std::setw(10) << "llamadas\n";
    for (const char* kind : {"GetIDsOfNames", "Alive", "Login", "CanI", "GetMenuItems (20)", "LogOut"}) {
        auto found = walk.timings.find(kind);
        if (found == walk.timings.end() || found->second.empty()) continue;
        std::vector<double>& values = found->second;
        std::cout << "  " << std::left << std::setw(20) << kind << std::right << std::fixed << std::setprecision(3)
                  << std::setw(12) << Percentile(values, 0.5) / 1000 << std::setw(12) << Percentile(values, 0.99) / 1000
                  << std::setw(9) << values.size() << "\n";
    }
    std::cout << std::setprecision(0) << "  vueltas completas por segundo: " << walk.rounds / walk.wallSeconds << " ("
              << walk.rounds << " en " << std::setprecision(2) << walk.wallSeconds << " s)\n";
    std::vector<double>& logins = signOns.timings["Login"];
    std::cout << std::setprecision(0) << "  inicios de sesión por segundo (inicio y cierre solos): "
              << signOns.rounds / signOns.wallSeconds << std::setprecision(3) << " (Login mediana "
              << (logins.empty() ? 0.0 : Percentile(logins, 0.5) / 1000) << " ms)\n";
    for (const std::string& failure : {echo.failure, walk.failure, signOns.failure})
        if (!failure.empty()) std::cout << "  FALLA: " << failure << "\n";
}

bool Number(std::string_view text, int& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out > 0;
}

bool Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i], value = argv[i + 1];
        if (flag == "--library") {
            o.library = value;
            continue;
        }
        int* field = flag == "--clients" ? &o.clients : flag == "--rounds" ? &o.rounds
                   : flag == "--seconds" ? &o.seconds : flag == "--workers" ? &o.workers : nullptr;
        if (!field || !Number(value, *field)) return false;
    }
    return argc % 2 == 1 && o.clients <= 60;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, o)) {
        std::cerr << "uso: bench_vostreld [--clients N (8, hasta 60)] [--rounds N (200)] [--seconds N (120)] "
                     "[--workers N (8)] [--library libvostrel.so (this build's)]\n";
        return 2;
    }
    const fs::path root = fs::temp_directory_path() / ("vostreld-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    int status = 0;
    try {
        DemoServicesSetup setup;
        setup.root = root;
        setup.sources = KV_DEMO_SOURCES;
        setup.sysinfoProgram = KV_SYSINFOD;
        setup.hostProgram = KV_VOSTRELD;
        setup.serverLibrary = o.library;
        setup.networkUser = kv::os::loginName();
        setup.amendDictionary = AddLoadModule;
        setup.workers = o.workers;
        DemoServices services(setup);
        std::cout << "vostreld (pid " << services.Host().Pid() << ", " << o.workers << " hilos de trabajo), "
                  << std::thread::hardware_concurrency() << " núcleos; " << o.library << "\n";

        const std::string ana = std::string(DemoDomain) + "\\" + DemoUser;
        const std::string own = std::string(DemoDomain) + "\\" + kv::os::loginName();
        const std::string password = EncipheredDemoPassword();
        for (const Scenario& s : {Scenario{"TCP, usuario con clave (ana)", services.Tcp(), ana, password},
                                  Scenario{"Unix, usuario con clave (ana)", services.UnixSocket(), ana, password},
                                  Scenario{"Unix, usuario de red (sin clave)", services.UnixSocket(), own, ""}}) {
            PhaseResult echo = RunPhase(s, o, Phase::Echo);
            PhaseResult walk = RunPhase(s, o, Phase::Walk);
            PhaseResult signOns = RunPhase(s, o, Phase::SignOn);
            status |= !echo.failure.empty() || !walk.failure.empty() || !signOns.failure.empty();
            Report(s, o, std::move(echo), std::move(walk), std::move(signOns));
        }
    } catch (const std::exception& e) {
        std::cerr << "bench_vostreld: " << e.what() << "\n";
        status = 1;
    }
    fs::remove_all(root);
    return status;
}
