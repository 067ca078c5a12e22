/*
 * Sends one POST per Dispatch and waits for it in a local event loop. A 20 ms timer polls the
 * cancel flag and both time-outs, and a progress handler watches the answer's size. Whichever
 * handler aborts first records its reason in a shared Abort value. After the loop that reason
 * becomes the matching exception. Otherwise the status, content type and body are read, and a
 * missing status or a cut-short body raises its own error. The pending headers are consumed by
 * each dispatch, and the network manager is made lazily on the dispatching thread.
 */
#include "dashboard/service/HttpChannel.h"

#include "dashboard/service/ServiceErrors.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace kv::dashboard {

namespace {

// How often a dispatch looks at its bounds and at the cancel flag.
constexpr int kTickMilliseconds = 20;

// Holds the first reason a reply was aborted. Both handlers test for None before setting it, so a
// later check cannot overwrite it.
enum class Abort { None, Connect, Timeout, TooLarge, Cancelled };

// Errors that mean the server was never reached.
bool isConnectFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

} // namespace

HttpChannel::HttpChannel() = default;
HttpChannel::~HttpChannel() = default;

void HttpChannel::setHeader(std::string name, std::string value)
{
    headers_.emplace_back(std::move(name), std::move(value));
}

void HttpChannel::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds call)
{
    connectTimeout_ = connect;
    callTimeout_ = call;
}

void HttpChannel::ReleaseNetwork() { network_.reset(); }

HttpChannel::Answer HttpChannel::Dispatch(std::string_view body)
{
    // The headers are taken before any check can throw, so a cancelled or badly addressed call
    // still drops them. The clear() puts the moved-from vector into a known empty state.
    auto headers = std::move(headers_);
    headers_.clear();
    if (cancelled_.load()) throw EServiceCancelled("The call was cancelled");

    const QUrl url(QString::fromStdString(targetUrl_), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        throw EServiceError("The service address \"" + targetUrl_ + "\" is not a valid http or https address");

    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        // Redirects are not followed: a 3xx reply comes back as the answer with its own status.
        network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=utf-8");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));

    QNetworkReply* reply = network_->post(request, QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    QEventLoop loop;
    bool sent = false;
    Abort abort = Abort::None;
    // The sent flag splits the connect phase from the exchange. Only before it is set can a slow
    // call count as a connect failure.
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, [&] { sent = true; });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // An answer larger than the bound is dropped as it arrives, not after it is all in memory.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // The total is the announced length, or -1 when unknown. Taking the larger of the two
        // aborts at the first progress report when the announced length alone exceeds 16 MiB
        // (16777216 bytes).
        if (static_cast<quint64>(std::max(received, total)) > kMaxAnswerBytes && abort == Abort::None) {
            abort = Abort::TooLarge;
            reply->abort();
        }
    });
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    // The order is cancel, then the connect limit (only while unsent), then the call limit. Both
    // limits are measured from before the POST, so the call limit includes the connect time.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (abort != Abort::None) return;
        if (cancelled_.load()) abort = Abort::Cancelled;
        else if (!sent && elapsed.elapsed() > connectTimeout_.count()) abort = Abort::Connect;
        else if (elapsed.elapsed() > callTimeout_.count()) abort = Abort::Timeout;
        if (abort != Abort::None) reply->abort();
    });
    tick.start(kTickMilliseconds);
    // A reply already finished would never emit the quit signal again, so exec() is skipped.
    if (!reply->isFinished()) loop.exec();
    tick.stop();

    // Taking ownership here deletes the reply on every way out below, thrown exceptions included.
    std::unique_ptr<QNetworkReply> owned(reply);
    switch (abort) {
    case Abort::Cancelled: throw EServiceCancelled("The call was cancelled");
    case Abort::Connect: throw EServiceConnectionError(std::string(kConnectionFailedText));
    case Abort::Timeout:
        throw EServiceTimeout("The server did not answer within " + std::to_string(callTimeout_.count()) + " ms");
    case Abort::TooLarge: throw EServiceResponseError("The server's answer is too large");
    case Abort::None: break;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // With no HTTP status, an error from the connect list or a request never sent counts as
        // unreachable. Anything else means the server dropped the connection.
        if (isConnectFailure(reply->error()) || !sent) throw EServiceConnectionError(std::string(kConnectionFailedText));
        throw EServiceResponseError("The server closed the connection without an answer: " +
                                    reply->errorString().toStdString());
    }
    Answer answer;
    answer.status = status.toInt();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
    const QByteArray data = reply->readAll();
    if (static_cast<std::size_t>(data.size()) > kMaxAnswerBytes) throw EServiceResponseError("The server's answer is too large");
    answer.body.assign(data.constData(), static_cast<std::size_t>(data.size()));
    // An answer cut short (a Content-Length larger than what came) is an error of its own.
    if (reply->error() == QNetworkReply::RemoteHostClosedError || reply->error() == QNetworkReply::ProtocolFailure)
        throw EServiceResponseError("The server's answer is truncated");
    return answer;
}

} // namespace kv::dashboard
