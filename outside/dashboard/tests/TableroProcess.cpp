/*
 * Runs kvtablerod as a real child process and talks to it over loopback sockets. A TableroProcess
 * writes the data into its own TempFolder and starts the daemon on port 0 with the sibling private
 * key. TestKeys makes that key pair once per program, in a KeyFolder shared with PasswordTestKeys.
 * RunTablerod instead runs the daemon to its end, to capture its exit status and standard error.
 * Requests are built in layers: SoapAction and SoapEnvelope make the header and body, RawPost
 * wraps them in an HTTP POST, LoginWithPassword fills in a LoginApertura, and RawExchange sends
 * the bytes and reads the answer, which FaultString picks apart.
 */
#include "outside/dashboard/tests/TableroProcess.h"

#include "outside/dashboard/TableroData.h"
#include "runtime/os/testing/LoopbackSockets.h"

#include <openssl/pem.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn, so the daemon inherits the test's environment.
extern char** environ;

namespace kv::tablero::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    // mkdtemp replaces the six X's in place and creates the directory, so it needs a writable
    // buffer; pattern is a local copy and pattern.data() gives it one.
    std::string pattern = (fs::temp_directory_path() / "kvtablero-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

namespace {

// An RSA key pair written into the folder as <stem>-public.pem and <stem>-private.pem (owner-only).
SiblingKeys MakeKeyPair(const fs::path& folder, const std::string& stem)
{
    // The paths are fixed before the key exists, so the returned struct names the files written
    // below.
    SiblingKeys k{folder / (stem + "-public.pem"), folder / (stem + "-private.pem")};
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) throw std::runtime_error("EVP_RSA_gen failed");
    FILE* pub = std::fopen(k.publicKey.c_str(), "w");
    // The private file is created with open() and mode 0600 rather than fopen, so it is owner-only
    // from the moment it exists (the umask can only clear bits), as the daemon requires; O_CLOEXEC
    // keeps the descriptor out of any child spawned meanwhile.
    const int fd = ::open(k.privateKey.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FILE* priv = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    // Both PEM files are written only when both opened; the private key is written unencrypted,
    // with no cipher and no passphrase.
    const bool ok = pub && priv && PEM_write_PUBKEY(pub, key) == 1 &&
                    PEM_write_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Both files are closed and the key is freed before any throw, so a failure leaves no open
    // handle or key behind.
    if (pub) std::fclose(pub);
    if (priv) std::fclose(priv);
    EVP_PKEY_free(key);
    if (!ok) throw std::runtime_error("cannot write the test keys");
    return k;
}

TempFolder& KeyFolder()
{
    // Function-local static: one folder for the whole program, made on first use and removed with
    // its keys at program exit.
    static TempFolder folder;
    return folder;
}

} // namespace

const SiblingKeys& TestKeys()
{
    // Generated on the first call only; every later call, from any test, gets the same pair.
    static const SiblingKeys keys = MakeKeyPair(KeyFolder().path(), "sibling");
    return keys;
}

const SiblingKeys& PasswordTestKeys()
{
    // Same folder, different stem, so the two pairs never overwrite each other's files.
    static const SiblingKeys keys = MakeKeyPair(KeyFolder().path(), "dictionary");
    return keys;
}

std::string UserElement(std::string_view name, std::string_view password)
{
    // 1000 iterations keeps hashing cheap; the name and MakeUsuario's salt and hash go into the
    // attributes as they come, without escaping.
    const Usuario u = MakeUsuario(std::string(name), password, 1000);
    return "<usuario nombre=\"" + u.nombre + "\" sal=\"" + u.salt + "\" hash=\"" + u.hash + "\" iteraciones=\"" +
           std::to_string(u.iterations) + "\"/>";
}

std::string SampleData()
{
    // One indicator with a current <valor> and a previous <anterior> reading; only code, name,
    // variation and the funciono flag differ between calls.
    auto indicador = [](std::string_view codigo, std::string_view nombre, std::string_view variacion,
                        std::string_view funciono) {
        const std::string v(variacion), f(funciono);
        return "<indicador codigo=\"" + std::string(codigo) + "\" nombre=\"" + std::string(nombre) +
               "\" descripcion=\"Definición de " + std::string(codigo) +
               "\" es-positivo=\"true\" usa-minimo=\"true\" identificador=\"ID-" + std::string(codigo) + "\">"
               "<valor valor=\"1.234\" tipo=\"NUMERO\" formato=\"#,##0\" variacion=\"" + v +
               "\" inicio=\"01/12/2026 08:00:00\" fin=\"01/12/2026 08:00:05\" minimo=\"1\" medio=\"2\" maximo=\"3\" funciono=\"" + f + "\"/>"
               "<anterior valor=\"1.000\" tipo=\"NUMERO\" formato=\"#,##0\" variacion=\"=\" inicio=\"30/11/2026 08:00:00\" "
               "fin=\"30/11/2026 08:00:04\" minimo=\"0\" medio=\"1\" maximo=\"2\" funciono=\"true\"/>"
               "</indicador>";
    };
    // The attribute text is already escaped XML: "&gt;" reads as ">" and V2's name as
    // "Devoluciones <netas> & más". The Caja panel's company is written "Acme S.A.", differing
    // only in case from Diario's "ACME S.A.".
    return "<tablero-de-control llave=\"INST-1\">" + UserElement("ana", "secreto") + UserElement("luis", "otra") +
           "<tablero nombre=\"Ventas\" activo=\"true\">"
           "<panel nombre=\"Diario\" activo=\"true\" empresa=\"ACME S.A.\">" +
           indicador("V1", "Ventas del día", "&gt;", "true") + indicador("V2", "Devoluciones &lt;netas&gt; &amp; más", "&lt;", "false") +
           "</panel>"
           "<panel nombre=\"Mensual\" activo=\"false\" empresa=\"Otra Ltda.\">" + indicador("V3", "Ventas del mes", "=", "true") +
           "</panel>"
           "<panel nombre=\"Privado\" activo=\"true\" empresa=\"ACME S.A.\" usuario=\"luis\">" +
           indicador("P1", "Solo de Luis", "=", "true") + "</panel>"
           "</tablero>"
           "<tablero nombre=\"Finanzas\" activo=\"false\">"
           "<panel nombre=\"Caja\" activo=\"true\" empresa=\"Acme S.A.\">" + indicador("F1", "Saldo de caja", "&gt;", "true") +
           "</panel></tablero></tablero-de-control>";
}

TableroProcess::TableroProcess(std::string_view data, std::vector<std::string> arguments)
{
    // The file lives in the object's own folder; folder_ is declared before process_, so it is
    // destroyed after the daemon is gone.
    const fs::path dataFile = folder_.path() / "tableros.xml";
    std::ofstream(dataFile, std::ios::binary) << data;
    // --port 0 lets the system pick a free port; the caller's arguments are appended after these
    // defaults.
    std::vector<std::string> all{"--port", "0", "--data", dataFile.string(), "--key", TestKeys().privateKey.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    process_ = std::make_unique<os::testing::ListeningProcess>(KV_TABLEROD, std::move(all));
}

TableroProcess::~TableroProcess() = default;

namespace {


} // namespace

// Unlike TableroProcess, this waits for the daemon to end, which suits startups expected to fail.
Ended RunTablerod(const std::vector<std::string>& arguments)
{
    TempFolder folder;
    const fs::path errors = folder.path() / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is discarded; standard error goes to an owner-only file in a folder that is
    // removed when the function returns.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{KV_TABLEROD};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must outlive posix_spawn; all[0] is the program
    // path, given as argv[0].
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno; any nonzero value means no
    // child was started.
    const int spawned = ::posix_spawn(&pid, KV_TABLEROD, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start kvtablerod");

    Ended ended;
    int status = 0;
    bool killed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms with WNOHANG. At 10 s the child gets SIGKILL and is then reaped with a
    // blocking wait, so no zombie is left.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // status stays at its default of -1 both when the child was killed and when it died of a
    // signal; only a normal exit sets it.
    if (!killed && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    // Read only after the child has ended, so everything it wrote is there.
    std::ifstream in(errors);
    ended.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ended;
}

int ClosedPort()
{
    return os::testing::UnusedLoopbackPort();
}

std::string RawExchange(int port, std::string_view request, const char* source)
{
    const int fd = source ? os::testing::ConnectLoopbackFrom(port, source) : os::testing::ConnectLoopback(port);
    std::string_view rest = request;
    while (!rest.empty()) {
        // MSG_NOSIGNAL makes a send on a connection the server already closed return an error
        // instead of raising SIGPIPE.
        const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n <= 0) break;   // the server may refuse before reading everything
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    std::string answer;
    // A 20 s bound; poll wakes every 200 ms, so the bound and the completeness test are checked
    // again even when nothing arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto headEnd = answer.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const auto at = answer.find("Content-Length: ");
            // Complete once the bytes after the blank line reach Content-Length (16 is the length
            // of "Content-Length: "). For example, a head ending at index 100 with Content-Length
            // 50 needs 154 bytes. An answer without that header is read until close or the
            // deadline.
            if (at != std::string::npos && answer.size() >= headEnd + 4 + std::stoul(answer.substr(at + 16))) break;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the server closed; an error also ends the read with what has come so far.
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

std::string RawPost(int port, std::string_view path, std::string_view soapAction, std::string_view body,
                    const char* source)
{
    // Connection: close asks the server to close after answering, which also ends reading of an
    // answer that has no Content-Length.
    std::string request = "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: text/xml; charset=utf-8\r\nConnection: close\r\n";
    // An empty soapAction leaves the header out entirely, as the "no SOAPAction" case of the
    // service tests needs.
    if (!soapAction.empty()) request += "SOAPAction: " + std::string(soapAction) + "\r\n";
    // Content-Length counts bytes, so the accented characters in a UTF-8 body are counted
    // correctly.
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
    return RawExchange(port, request, source);
}

std::string LoginWithPassword(int port, std::string_view user, std::string_view password, std::string_view client,
                              const char* source)
{
    // The password goes into the element verbatim: callers pass it already enciphered, or
    // deliberately not.
    return RawPost(port, "/Apertura", SoapAction("Login", "LoginApertura"),
                   SoapEnvelope("LoginApertura",
                                "<Llave>INST-1</Llave><Usuario>" + std::string(user) + "</Usuario><Password>" +
                                    std::string(password) + "</Password>",
                                client),
                   source);
}

std::string SoapAction(std::string_view iface, std::string_view op)
{
    // For example, SoapAction("Login", "Version") gives
    // "urn:KvServicioAperturaTableroDeControl-Login#Version", with the double quotes part of the
    // value.
    return "\"urn:KvServicioAperturaTableroDeControl-" + std::string(iface) + "#" + std::string(op) + "\"";
}

std::string SoapEnvelope(std::string_view op, std::string_view parameters, std::string_view clientId)
{
    // The header names the library "NewLibrary" and carries the client id, which
    // ListCallsNeedTheLogOnOfTheSameClientId shows sessions are tied to.
    return R"(<?xml version="1.0" encoding="utf-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
           "<SOAP-ENV:Header><NS1:KvHeader xmlns:NS1=\"urn:x\"><Library>NewLibrary</Library><ClientID>" +
           std::string(clientId) + "</ClientID></NS1:KvHeader></SOAP-ENV:Header><SOAP-ENV:Body><NS1:" + std::string(op) +
           " xmlns:NS1=\"urn:x\">" + std::string(parameters) + "</NS1:" + std::string(op) + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string FaultString(const std::string& answer)
{
    // 13 is the length of "<faultstring>"; the text between the tags is returned raw, with any XML
    // escapes left as they are.
    const auto from = answer.find("<faultstring>"), to = answer.find("</faultstring>");
    // With no fault, the whole answer comes back behind a marker, so a failed EXPECT_EQ prints
    // what actually arrived.
    if (from == std::string::npos || to == std::string::npos) return "(no fault) " + answer;
    return answer.substr(from + 13, to - from - 13);
}

} // namespace kv::tablero::testing
