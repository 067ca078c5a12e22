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
// connection of that scope as ConnectionSlots chooses (the one whose request has been incoming
// longest, silent or not, whatever its age); when every one is being answered, the newcomer is
// answered 503 and closed. A ping that came whole with its connection is answered on admission.

#include "outside/ping/PingService.h"
#include "outside/slots/ConnectionSlots.h"

#include <QHash>
#include <QObject>
#include <QTcpServer>

#include <cstdint>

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

    explicit HttpListener(PingService& service, ListenerLimits limits = {}, QObject* parent = nullptr);
    // Listens on 127.0.0.1:port (0: an ephemeral port); answers the port, 0 on failure.
    std::uint16_t Listen(std::uint16_t port);

private:
    void Accept();
    void SetStage(QTcpSocket* socket, admission::ConnectionSlots::Stage stage);
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, int status, const QByteArray& body);

    PingService& service_;
    const ListenerLimits limits_;
    QTcpServer server_;
    admission::ConnectionSlots slots_;          // the connections that count against the caps
    QHash<QTcpSocket*, QTimer*> deadlines_;   // of those connections
};

} // namespace kv::ping
