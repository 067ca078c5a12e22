#include "outside/ping/HttpListener.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace kv::ping {
namespace {

using Clock = admission::ConnectionSlots::Clock;

admission::ConnectionSlots::Id Id(QTcpSocket* socket)
{
    return reinterpret_cast<admission::ConnectionSlots::Id>(socket);
}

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
    : QObject(parent), service_(service), limits_(limits), slots_(limits.maxConnections, limits.maxPerAddress)
{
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
        connect(socket, &QObject::destroyed, this, [this, socket] {
            deadlines_.remove(socket);
            slots_.remove(Id(socket));
        });
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); socket->deleteLater(); });
        const auto pushedOut = slots_.admit(Id(socket), socket->peerAddress().toIPv4Address(), Clock::now());
        if (!pushedOut) {
            // Refused: the short answer goes out, within the request time-out at most.
            deadline->start(limits_.requestTimeoutMs);
            Answer(socket, 503, {});
            continue;
        }
        for (const auto other : *pushedOut) {
            auto* gone = reinterpret_cast<QTcpSocket*>(other);
            deadlines_.remove(gone);
            gone->abort();
            gone->deleteLater();
        }
        deadlines_.insert(socket, deadline);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        deadline->start(limits_.idleTimeoutMs);
        // What came with the connection is read at once: a ping that arrived whole is being
        // answered before the next newcomer is looked at, so it never gives way to one.
        socket->waitForReadyRead(0);
    }
}

// The stage of a connection that counts against the caps, and the deadline that goes with it.
void HttpListener::SetStage(QTcpSocket* socket, admission::ConnectionSlots::Stage stage)
{
    QTimer* deadline = deadlines_.value(socket);
    if (!deadline) return;
    slots_.setStage(Id(socket), stage, Clock::now());
    deadline->start(limits_.requestTimeoutMs);
}

void HttpListener::Read(QTcpSocket* socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // The request's deadline runs from its first byte, whatever the pace after it.
    if (!socket->property("begun").toBool()) {
        socket->setProperty("begun", true);
        SetStage(socket, admission::ConnectionSlots::Stage::Incoming);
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
    // The answer must be taken within a request time-out too: a peer that does not read is dropped.
    SetStage(socket, admission::ConnectionSlots::Stage::Answering);
    socket->setProperty("answered", true);
    socket->setProperty("pending", QByteArray());
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonOf(status) + "\r\n";
    head += "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
}

} // namespace kv::ping
