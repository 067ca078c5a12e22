// kvtablerod: the dashboard service the indicator viewer reads its values from. See README.md.

#include "outside/dashboard/HttpServer.h"
#include "outside/dashboard/StoredCiphers.h"
#include "outside/dashboard/TableroData.h"
#include "outside/dashboard/TableroService.h"
#include "platform/crypto/StoredCipherLedger.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace kv::tablero;

// Prints the reason and the usage and ends the process with status 2, so every parse error stops
// here and no caller continues past it; status 2 stays apart from the 1 that main returns when a
// key check or the start fails.
[[noreturn]] void usage(const std::string& why)
{
    std::cerr << "kvtablerod: " << why << "\n"
              << "uso: kvtablerod --data ARCHIVO [--key CLAVE-PRIVADA.pem] [--password-key CLAVE-PRIVADA.pem]\n"
              << "                [--dictionary DICCIONARIO.sqlite | --stored-ciphers LISTA]\n"
              << "                [--port N] [--max-connections N] [--max-per-address N]\n"
              << "                [--request-timeout MS] [--idle-timeout MS]\n"
              << "                [--guess-limit N] [--guess-backoff MS] [--guess-backoff-max MS]\n"
              << "                [--delay OPERACION=MS] [--fail OPERACION[:VECES]=TEXTO]\n"
              << "                [--break OPERACION=truncated|malformed|http-error]\n"
              << "       kvtablerod --hash-user NOMBRE [--iterations N] < contraseña\n";
    std::exit(2);
}

// Every optional stays empty until its option is given; port 9099 and 200000 iterations are the
// defaults when nothing overrides them.
struct Options {
    int port = 9099;
    std::optional<std::string> data, key, passwordKey, hashUser, dictionary, storedCiphers;
    std::uint32_t iterations = 200000;
    Mischief mischief;
    HttpLimits limits;
    GuessLimits guesses;
};

// Splits at the first separator only, so the rest may hold more of it: "Login=a=b" gives {"Login",
// "a=b"}. No separator, or one at position 0 (an empty operation name as in "=500"), goes to
// usage.
std::pair<std::string, std::string> splitAt(const std::string& text, char separator, const std::string& option)
{
    const auto at = text.find(separator);
    if (at == std::string::npos || at == 0) usage("valor no válido para " + option + ": " + text);
    return {text.substr(0, at), text.substr(at + 1)};
}

// Takes the whole text as a non-negative int or nothing: "12ms" stops after 2 of 4 characters and
// is refused, while text that is not a number or is out of int range throws in stoi and is caught
// here. Both paths end in usage, which never returns.
int number(const std::string& text, const std::string& option)
{
    try {
        std::size_t used = 0;
        const int n = std::stoi(text, &used);
        if (used == text.size() && n >= 0) return n;
    } catch (...) {
    }
    usage("número no válido para " + option + ": " + text);
}

// A count or a time that must be at least 1.
int positive(const std::string& text, const std::string& option)
{
    // Zero passes number but is refused here.
    const int n = number(text, option);
    if (n < 1) usage("el valor de " + option + " debe ser mayor que cero");
    return n;
}

Options parse(int argc, char** argv)
{
    Options o;
    // Every option takes exactly one value, so each pass consumes two arguments, and an option
    // left last with no value goes to usage.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage("falta el valor de " + arg);
        const std::string value = argv[++i];
        if (arg == "--port") {
            o.port = number(value, arg);
            // number has already refused negatives, so only the upper bound is left to check; 0
            // passes.
            if (o.port > 65535) usage("puerto no válido");
        } else if (arg == "--max-connections") o.limits.maxConnections = positive(value, arg);
        else if (arg == "--max-per-address") o.limits.maxPerAddress = positive(value, arg);
        else if (arg == "--request-timeout") o.limits.requestTimeout = std::chrono::milliseconds(positive(value, arg));
        else if (arg == "--idle-timeout") o.limits.idleTimeout = std::chrono::milliseconds(positive(value, arg));
        else if (arg == "--guess-limit") o.guesses.freeFailures = positive(value, arg);
        else if (arg == "--guess-backoff") o.guesses.firstWindow = std::chrono::milliseconds(positive(value, arg));
        else if (arg == "--guess-backoff-max") o.guesses.longestWindow = std::chrono::milliseconds(positive(value, arg));
        else if (arg == "--data") o.data = value;
        else if (arg == "--key") o.key = value;
        else if (arg == "--dictionary") o.dictionary = value;
        else if (arg == "--stored-ciphers") o.storedCiphers = value;
        else if (arg == "--password-key") {
            // Refused here because main reads an empty path as no password key at all.
            if (value.empty()) usage("falta el valor de " + arg);
            o.passwordKey = value;
        } else if (arg == "--hash-user") o.hashUser = value;
        else if (arg == "--iterations") o.iterations = static_cast<std::uint32_t>(std::max(1, number(value, arg)));
        else if (arg == "--delay") {
            const auto [op, ms] = splitAt(value, '=', arg);
            o.mischief.delays[op] = std::chrono::milliseconds(number(ms, arg));
        } else if (arg == "--fail") {
            auto [op, text] = splitAt(value, '=', arg);
            int times = -1;
            // For "Login:2=Caído", splitAt gives op "Login:2" and text "Caído"; the colon then
            // yields times 2 and op "Login". Without a colon, times stays -1 and every call fails.
            if (const auto colon = op.find(':'); colon != std::string::npos) {
                times = number(op.substr(colon + 1), arg);
                op.resize(colon);
            }
            o.mischief.failures[op] = {text, times};
        } else if (arg == "--break") {
            const auto [op, kind] = splitAt(value, '=', arg);
            // Only these three kinds are accepted.
            if (kind != "truncated" && kind != "malformed" && kind != "http-error") usage("avería desconocida: " + kind);
            o.mischief.breakages[op] = kind;
        } else usage("opción desconocida " + arg);
    }
    return o;
}

std::string defaultKeyPath()
{
    // An unset or empty KOVEX_ROOT falls back to /etc/kovex, which gives
    // /etc/kovex/keys/sibling-private.pem.
    const char* root = std::getenv("KOVEX_ROOT");
    return std::string(root && *root ? root : "/etc/kovex") + "/keys/sibling-private.pem";
}

// A private key must be there and readable by its owner only; otherwise the service does not start.
bool ownerOnlyKey(const std::filesystem::path& key)
{
    struct stat info {};
    if (::stat(key.c_str(), &info) != 0) {
        std::cerr << "kvtablerod: falta la clave privada " << key << "\n";
        return false;
    }
    // Mask 077 keeps the group and other bits: a mode of 0640 leaves 040, which is nonzero and so
    // refused. A missing file has already failed at stat.
    if ((info.st_mode & 077) != 0) {
        std::cerr << "kvtablerod: la clave privada " << key << " debe ser legible solo por su dueño (modo 600)\n";
        return false;
    }
    return true;
}

// Prints a <usuario> line for the data file; the password comes from standard input.
int hashUser(const std::string& name, std::uint32_t iterations)
{
    std::string password;
    // Only the first line is read, and the newline is not part of the password.
    std::getline(std::cin, password);
    const Usuario u = MakeUsuario(name, password, iterations);
    std::cout << "<usuario nombre=\"" << u.nombre << "\" sal=\"" << u.salt << "\" hash=\"" << u.hash
              << "\" iteraciones=\"" << u.iterations << "\"/>\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    // Hashing needs no data file and no key, so it is handled before either is checked.
    if (options.hashUser) return hashUser(*options.hashUser, options.iterations);
    if (!options.data) usage("falta --data");

    const std::filesystem::path key = options.key.value_or(defaultKeyPath());
    const std::filesystem::path passwordKey = options.passwordKey.value_or("");
    // The password key is checked only when one was given, since an empty path means there is
    // none.
    if (!ownerOnlyKey(key) || (!passwordKey.empty() && !ownerOnlyKey(passwordKey))) return 1;

    // Signals are taken by sigwait below, never by the serving threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // The mask is set before any thread starts, so the threads made later inherit it and SIGTERM
    // and SIGINT reach only sigwait. With SIGPIPE ignored, a write to a closed connection returns
    // an error instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        TableroData data = LoadTableroData(*options.data);
        StoredCiphers::Sources stored{std::nullopt, options.dictionary, options.storedCiphers};
        // Every block ever stored under the password key is kept beside it, as vostreld keeps it.
        if (!passwordKey.empty()) stored.ledger = kv::StoredCipherLedger::BesideKey(passwordKey);
        // The field is set only when at least one source exists; with none, data keeps what
        // LoadTableroData left there.
        if (stored.ledger || stored.dictionary || stored.list) data.storedCiphers = std::make_shared<StoredCiphers>(stored);
        TableroService service(std::move(data), key, options.mischief, passwordKey, options.guesses);
        HttpServer server(service, options.limits);
        // The port is printed as Listen returns it, not as the option asked.
        const std::uint16_t port = server.Listen(static_cast<std::uint16_t>(options.port));
        std::cout << "kvtablerod: listening on 127.0.0.1:" << port << std::endl;
        // Stop must come before join, or join would wait on a Run that is still serving.
        std::thread serving([&] { server.Run(); });
        int signal = 0;
        sigwait(&signals, &signal);
        server.Stop();
        serving.join();
    } catch (const std::exception& e) {
        // A failure to load the data or the stored-cipher sources, or to listen, ends with status
        // 1, as the key check does.
        std::cerr << "kvtablerod: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
