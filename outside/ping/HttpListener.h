#pragma once
// kvpingd's HTTP/1.1 side over Qt's TCP server on 127.0.0.1: one request per connection, a POST to
// "/brping/Bin" with a Content-Length of at most kMaxBody bytes, handed to the PingService.
// Anything else is refused (404, 405, 411, 413, 400) and every connection is closed after its
// answer. Bodies are never logged.
//
// What one peer can hold is bounded (ListenerLimits): a connection silent for the idle time-out is
// dropped; a request must arrive whole within the request time-out from its first byte, and its
// answer be taken within as long again; buffers grow only with the bytes that arrived; connections
// are capped in total and per peer address. A newcomer beyond a cap takes the place of a
// connection of that scope: the one silent longest, else the one whose request has been arriving
// longest, if for more than kSlowRequestMs (a real ping arrives in one go); when there is none,
// the newcomer is answered 503 and closed.

#include "outside/ping/PingService.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTcpServer>

#include <cstdint>
#include <optional>

class QTcpSocket;
class QTimer;

namespace kv::ping {

struct ListenerLimits {
    int maxConnections = 64;
    int maxPerAddress = 32;
    int requestTimeoutMs = 10000;
    int idleTimeoutMs = 15000;
};

class HttpListener : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxBody = 256 * 1024;
    static constexpr qsizetype kMaxHeader = 16 * 1024;
    static constexpr qint64 kSlowRequestMs = 1000;

    explicit HttpListener(PingService& service, ListenerLimits limits = {}, QObject* parent = nullptr);
    // Listens on 127.0.0.1:port (0: an ephemeral port); answers the port, 0 on failure.
    std::uint16_t Listen(std::uint16_t port);

private:
    enum class Stage { Silent, Receiving, Answering };   // Answering: never closed to make room
    struct Peer {
        quint32 address = 0;
        Stage stage = Stage::Silent;
        qint64 since = 0;     // of the stage, on clock_
        quint64 serial = 0;   // order of acceptance: breaks ties of `since`
        QTimer* deadline = nullptr;
        bool before(const Peer& other) const { return since != other.since ? since < other.since : serial < other.serial; }
    };

    void Accept();
    bool MakeRoom(std::optional<quint32> address, int cap);
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, int status, const QByteArray& body);

    PingService& service_;
    const ListenerLimits limits_;
    QTcpServer server_;
    QElapsedTimer clock_;
    QHash<QTcpSocket*, Peer> peers_;   // the connections that count against the caps
    quint64 accepted_ = 0;
};

} // namespace kv::ping
