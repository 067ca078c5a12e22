#pragma once
// kvpingd's HTTP/1.1 side over Qt's TCP server on 127.0.0.1: one request per connection, a POST to
// "/brping/Bin" with a Content-Length of at most kMaxBody bytes, handed to the PingService.
// Anything else is refused (404, 405, 411, 413, 400) and every connection is closed after its
// answer. A peer silent for kIdleTimeout is dropped. Bodies are never logged.

#include "outside/ping/PingService.h"

#include <QObject>
#include <QTcpServer>

#include <cstdint>

class QTcpSocket;

namespace kv::ping {

class HttpListener : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxBody = 256 * 1024;
    static constexpr qsizetype kMaxHeader = 16 * 1024;
    static constexpr int kIdleTimeoutMs = 15000;

    explicit HttpListener(PingService& service, QObject* parent = nullptr);
    // Listens on 127.0.0.1:port (0: an ephemeral port); answers the port, 0 on failure.
    std::uint16_t Listen(std::uint16_t port);

private:
    void Accept();
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, int status, const QByteArray& body);

    PingService& service_;
    QTcpServer server_;
};

} // namespace kv::ping
