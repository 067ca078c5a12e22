#pragma once
// The SOAP side of kvtablerod: one request (its SOAPAction header and its body) in, one HTTP answer
// out. It serves the thirteen operations of the dashboard contract from a TableroData, ties the
// calls of AperturaTablero to the session LoginApertura opened for the request's client id, checks
// the direct service's credentials on every call, and answers anything wrong with a SOAP Fault.
//
// Requests are read strictly: the operation must match the SOAPAction header exactly (quotes
// included), and the parameters and the members of each complex type must come in the contract's
// element order, nothing missing and nothing added. The password arrives as EncryptText made it and
// is decrypted with the sibling private key (an owner-only file). The launcher's viewer sends the
// password the log-on server keeps, itself enciphered under the installation's password key: given
// that key's private half (owner-only too), the service deciphers the inner layer as well before
// the hash check. A password field of more cipher blocks than the longest password needs is
// refused before anything is deciphered, and repeated failures for one user name open back-off
// windows for the callers that make them (GuessLimiter). Thread-safe.

#include "outside/dashboard/GuessLimiter.h"
#include "outside/dashboard/TableroData.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace kv::tablero {

// What the operator asked kvtablerod to do wrong, per operation name.
struct Mischief {
    std::map<std::string, std::chrono::milliseconds> delays;   // wait before answering
    struct Failure {
        std::string faultString;
        int remaining = -1;   // calls left to fail; -1: every call
    };
    std::map<std::string, Failure> failures;                   // answer with this Fault
    std::map<std::string, std::string> breakages;              // "truncated", "malformed" or "http-error"
};

struct HttpAnswer {
    int status = 200;
    std::string body;
    bool truncate = false;   // announce the whole length but send only half of the body
};

class TableroService {
public:
    // The longest password the service accepts: the sign-on dialog takes 256 characters, each at
    // most 4 bytes in UTF-8.
    static constexpr std::size_t kMaxPasswordBytes = 1024;
    // Cipher blocks a password field may have, per layer. The fewest bytes a block carries is 190
    // (a 2048-bit key, the smallest the ciphers accept), so the plain password takes at most
    // kMaxPasswordBlocks; the kept password is that many blocks in base64, each at most 684
    // characters (keys up to 4096 bits) and a ".", which the sibling layer then carries.
    static constexpr std::size_t kSmallestBlockBytes = 190;
    static constexpr std::size_t kMaxPasswordBlocks = (kMaxPasswordBytes + kSmallestBlockBytes - 1) / kSmallestBlockBytes;
    static constexpr std::size_t kMaxKeptPasswordBytes = kMaxPasswordBlocks * 685;
    static constexpr std::size_t kMaxKeptPasswordBlocks =
        (kMaxKeptPasswordBytes + kSmallestBlockBytes - 1) / kSmallestBlockBytes;

    // An empty passwordKeyFile: the password under the sibling layer is the plain one.
    TableroService(TableroData data, std::filesystem::path privateKeyFile, Mischief mischief = {},
                   std::filesystem::path passwordKeyFile = {}, GuessLimits guessLimits = {});

    // `caller`: the connection's source (guard::SignOnSourceOf), which the guessing back-off
    // counts failures against (empty: unknown; every such caller shares one source).
    HttpAnswer Handle(std::string_view soapAction, std::string_view body, std::string_view caller = {});

    // An answer carrying a Fault with this text (used by the HTTP layer for its own refusals).
    static HttpAnswer Fault(int status, std::string_view faultCode, std::string_view faultString);

private:
    struct Request;
    HttpAnswer dispatch(const Request& request);
    HttpAnswer login(const Request& request);
    const Usuario* authenticate(std::string_view llave, std::string_view usuario, std::string_view password,
                                std::string_view caller);
    const Usuario* checkPassword(std::string_view llave, std::string_view usuario, std::string_view password) const;
    const Usuario* sessionUser(const Request& request) const;
    const Usuario* directUser(const Request& request);
    HttpAnswer lists(const Request& request, const Usuario& user, bool direct);

    TableroData data_;
    std::filesystem::path privateKeyFile_;
    std::filesystem::path passwordKeyFile_;
    mutable std::mutex mutex_;
    Mischief mischief_;
    std::map<std::string, std::string> sessions_;   // client id -> user name
    GuessLimiter guesses_;
    Usuario unknownUser_;   // checked in place of a name that is no user's
};

} // namespace kv::tablero
