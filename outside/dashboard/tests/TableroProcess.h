#pragma once
// Test support: kvtablerod started for real on an ephemeral loopback port, over a data file and a
// sibling key pair made in a temporary folder, and stopped by its pid. Also a raw HTTP client for
// the tests that must send what the client library never would.

#include "runtime/os/testing/ListeningProcess.h"

#include <memory>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kv::tablero::testing {

// A temporary folder removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An RSA key pair made once per test program: the public key for EncryptText, the private key an
// owner-only file as kvtablerod requires.
struct SiblingKeys {
    std::filesystem::path publicKey, privateKey;
};
const SiblingKeys& TestKeys();
// A second pair of the same kind: the installation's password key, under which the log-on server
// enciphers the password it keeps.
const SiblingKeys& PasswordTestKeys();

// A <usuario> element for the data file (few PBKDF2 iterations: tests only).
std::string UserElement(std::string_view name, std::string_view password);

// A small data file: installation key "INST-1", user "ana" with password "secreto", board "Ventas"
// (panels "Diario" of "ACME S.A." with indicators V1 and V2, "Mensual" of "Otra Ltda." with V3, and
// "Privado" of user "luis") and board "Finanzas" (panel "Caja" of "Acme S.A." with indicator F1).
std::string SampleData();

class TableroProcess {
public:
    // Writes the data into a temporary folder and starts kvtablerod --port 0 on it.
    explicit TableroProcess(std::string_view data, std::vector<std::string> arguments = {});
    ~TableroProcess();
    TableroProcess(const TableroProcess&) = delete;
    TableroProcess& operator=(const TableroProcess&) = delete;

    int port() const { return process_->port(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/Apertura"; }
    pid_t pid() const { return process_->pid(); }
    void stop() { process_->stop(); }

private:
    TempFolder folder_;
    std::unique_ptr<os::testing::ListeningProcess> process_;
};

// kvtablerod run with these arguments until it ends (at most 10 s; then it is killed and the status
// is -1). Answers its exit status and what it wrote on standard error.
struct Ended {
    int status = -1;
    std::string errors;
};
Ended RunTablerod(const std::vector<std::string>& arguments);

// A port on loopback where nothing listens (bound, then closed).
int ClosedPort();

// Sends the bytes to 127.0.0.1:port and reads until the server closes or a whole answer (by its
// Content-Length) came. Answers the raw HTTP answer. The connection comes from the loopback
// address `source` when one is given.
std::string RawExchange(int port, std::string_view request, const char* source = nullptr);
// A POST of the body to the path with that SOAPAction header ("" sends none).
std::string RawPost(int port, std::string_view path, std::string_view soapAction, std::string_view body,
                    const char* source = nullptr);
// LoginApertura of installation "INST-1" with the password field as given, for that client id.
std::string LoginWithPassword(int port, std::string_view user, std::string_view password, std::string_view client = "c1",
                              const char* source = nullptr);

// The SOAPAction header of an operation of an interface, quotes included.
std::string SoapAction(std::string_view iface, std::string_view op);
// Our envelope around an operation element with the given parameters, for that client id.
std::string SoapEnvelope(std::string_view op, std::string_view parameters, std::string_view clientId = "c1");
// The faultstring of an answer, or "(no fault) " and the answer.
std::string FaultString(const std::string& answer);

} // namespace kv::tablero::testing
