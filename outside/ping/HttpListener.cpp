#include "outside/ping/HttpListener.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace kv::ping {
namespace {

const char* ReasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The value of a header (names ignore case), or a null array.
QByteArray HeaderValue(const QList<QByteArray>& lines, const QByteArray& name)
{
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return lines[i].mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

HttpListener::HttpListener(PingService& service, ListenerLimits limits, QObject* parent)
    : QObject(parent), service_(service), limits_(limits)
{
    clock_.start();
    connect(&server_, &QTcpServer::newConnection, this, &HttpListener::Accept);
}

std::uint16_t HttpListener::Listen(std::uint16_t port)
{
    if (!server_.listen(QHostAddress::LocalHost, port)) return 0;
    return server_.serverPort();
}

void HttpListener::Accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { peers_.remove(socket); });
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); socket->deleteLater(); });
        const quint32 address = socket->peerAddress().toIPv4Address();
        if (!MakeRoom(address, limits_.maxPerAddress) || !MakeRoom(std::nullopt, limits_.maxConnections)) {
            // Refused: the short answer goes out, within the request time-out at most.
            deadline->start(limits_.requestTimeoutMs);
            Answer(socket, 503, {});
            continue;
        }
        peers_.insert(socket, Peer{address, Stage::Silent, clock_.elapsed(), ++accepted_, deadline});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        deadline->start(limits_.idleTimeoutMs);
    }
}

// Within the scope (one address, or all), true when it holds fewer than cap connections, or once
// one of them is closed: the one silent longest, else the slowest request older than kSlowRequestMs.
bool HttpListener::MakeRoom(std::optional<quint32> address, int cap)
{
    int held = 0;
    QTcpSocket *silent = nullptr, *receiving = nullptr;
    for (auto it = peers_.cbegin(); it != peers_.cend(); ++it) {
        const Peer& p = it.value();
        if (address && p.address != *address) continue;
        ++held;
        QTcpSocket*& oldest = p.stage == Stage::Silent ? silent : receiving;
        if (p.stage != Stage::Answering && (!oldest || p.before(peers_.value(oldest)))) oldest = it.key();
    }
    if (held < cap) return true;
    QTcpSocket* victim = silent;
    if (!victim && receiving && clock_.elapsed() - peers_.value(receiving).since > kSlowRequestMs) victim = receiving;
    if (!victim) return false;
    peers_.remove(victim);
    victim->abort();
    victim->deleteLater();
    return true;
}

void HttpListener::Read(QTcpSocket* socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    const auto peer = peers_.find(socket);
    if (peer != peers_.end() && peer->stage == Stage::Silent) {
        // The request's deadline runs from its first byte, whatever the pace after it.
        peer->stage = Stage::Receiving;
        peer->since = clock_.elapsed();
        peer->deadline->start(limits_.requestTimeoutMs);
    }
    QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
    const qsizetype headerEnd = pending.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (pending.size() > kMaxHeader) return Answer(socket, 400, {});
        socket->setProperty("pending", pending);
        return;
    }
    const QList<QByteArray> lines = pending.left(headerEnd).split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3) return Answer(socket, 400, {});
    if (request[1] != "/brping/Bin") return Answer(socket, 404, {});
    if (request[0] != "POST") return Answer(socket, 405, {});
    const QByteArray lengthText = HeaderValue(lines, "Content-Length");
    bool ok = false;
    const qlonglong length = lengthText.toLongLong(&ok);
    if (lengthText.isNull()) return Answer(socket, 411, {});
    if (!ok || length < 0) return Answer(socket, 400, {});
    if (length > kMaxBody) return Answer(socket, 413, {});
    const QByteArray body = pending.mid(headerEnd + 4);
    if (body.size() < length) {
        socket->setProperty("pending", pending);
        return;
    }
    const PingAnswer answer = service_.Handle(std::string_view(body.constData(), std::size_t(length)));
    Answer(socket, answer.httpStatus, QByteArray::fromStdString(answer.body));
}

void HttpListener::Answer(QTcpSocket* socket, int status, const QByteArray& body)
{
    if (const auto peer = peers_.find(socket); peer != peers_.end()) {
        // The answer must be taken within a request time-out too: a peer that does not read is dropped.
        peer->stage = Stage::Answering;
        peer->since = clock_.elapsed();
        peer->deadline->start(limits_.requestTimeoutMs);
    }
    socket->setProperty("answered", true);
    socket->setProperty("pending", QByteArray());
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonOf(status) + "\r\n";
    head += "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
}

} // namespace kv::ping
