#pragma once
// The keyboard's side of the auxiliary programs' control socket: "kvaux-<pid>" in the user's
// runtime folder (KOVEX_RUNTIME_DIR, else XDG_RUNTIME_DIR/kovex, else /tmp/kovex-<uid>; made 0700,
// refused when it is not this user's private folder), served from the event loop of the main
// thread, one line per request and one line per answer:
//   "caption" -> the window's caption; "msg <n> <w>" -> "ok"; "activate" -> "ok";
//   "close" -> "ok", then the window closes; "status" -> "messages <count> last <n> <w> activations <k>".
// Connections from another user are dropped unanswered.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QLocalSocket;

namespace kv::keyboard {

// The folder by the rule above; an empty string and the reason in `error` when it is not usable.
QString ControlFolder(QString* error);

struct ControlHandlers {
    std::function<QString()> caption;
    std::function<void(std::int64_t message, std::int64_t first)> message;
    std::function<void()> activate;
    std::function<void()> close;
};

class ControlServer : public QObject {
public:
    explicit ControlServer(ControlHandlers handlers, QObject* parent = nullptr);

    // Listens on the socket of this process; false (and the reason) when it cannot.
    bool Listen(QString* error);
    QString SocketPath() const { return server_.fullServerName(); }

private:
    void Accept();
    void Read(QLocalSocket& connection);
    QByteArray Answer(const QByteArray& request);

    ControlHandlers handlers_;
    QLocalServer server_;
    std::int64_t messages_ = 0;
    std::int64_t lastMessage_ = 0;
    std::int64_t lastFirst_ = 0;
    std::int64_t activations_ = 0;
};

} // namespace kv::keyboard
