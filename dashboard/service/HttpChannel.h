#pragma once
// The HTTP channel the proxies send their SOAP requests through: one POST per call to the target
// address, over Qt Network (http and https). A channel belongs to the thread that dispatches on it
// (its network objects are made there on first use and must be released there, by destruction
// or by ReleaseNetwork); only Cancel may be called from another thread. A QCoreApplication must
// exist in the process.
//
// Time-outs are bounded: the connect and the whole exchange each have a limit. A failed or
// timed-out connect raises EServiceConnectionError with kConnectionFailedText; an exchange that
// does not finish in time raises EServiceTimeout.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace kv::dashboard {

class HttpChannel {
public:
    HttpChannel();
    ~HttpChannel();
    HttpChannel(const HttpChannel&) = delete;
    HttpChannel& operator=(const HttpChannel&) = delete;

    // The target address ("http://host:port/path" or "https://..."); empty means none.
    const std::string& TargetURL() const noexcept { return targetUrl_; }
    void setTargetURL(std::string url) { targetUrl_ = std::move(url); }

    // A header sent with the next dispatch only (the proxies set "SOAPAction" per call).
    void setHeader(std::string name, std::string value);

    std::chrono::milliseconds ConnectTimeout() const noexcept { return connectTimeout_; }
    std::chrono::milliseconds CallTimeout() const noexcept { return callTimeout_; }
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds call);

    struct Answer {
        int status = 0;          // the HTTP status code
        std::string contentType;
        std::string body;
    };
    // POSTs the body ("text/xml; charset=utf-8") to the target address with the pending headers,
    // which are cleared in every case. Answers up to kMaxAnswerBytes are read whole; a larger one
    // raises EServiceResponseError. Throws EServiceError subclasses as described above.
    Answer Dispatch(std::string_view body);

    // Ends a dispatch in progress at once with EServiceCancelled, and every later one. Thread-safe.
    void Cancel() noexcept { cancelled_.store(true); }
    bool Cancelled() const noexcept { return cancelled_.load(); }

    // Drops the network objects (on the thread that used them); the next dispatch makes them again.
    void ReleaseNetwork();

    static constexpr std::size_t kMaxAnswerBytes = std::size_t(16) << 20;

private:
    std::string targetUrl_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::chrono::milliseconds connectTimeout_{10000};
    std::chrono::milliseconds callTimeout_{60000};
    std::atomic<bool> cancelled_{false};
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace kv::dashboard
