/*
 * Serves one local socket per process in a private per-user folder, answering newline-ended text
 * requests. ControlFolder picks and checks the folder, Listen binds "kvaux-<pid>" in it, Accept
 * admits only peers with this user's id and hooks each one to Read, and Read splits lines and
 * hands each to Answer. Answer updates the counters that "status" reports and calls the handlers
 * from the event loop.
 */
#include "outside/keyboard/ControlServer.h"

#include <QDir>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kv::keyboard {

namespace {

// Longest request, newline aside; a longer line, or more pending bytes than this, ends the
// connection.
constexpr qint64 MaxRequest = 128;

bool peerIsSameUser(qintptr fd)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    // A failed query or a short credentials result counts as another user.
    return size == sizeof credentials && credentials.uid == ::geteuid();
}

QString environmentFolder(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? QString::fromLocal8Bit(value) : QString();
}

} // namespace

QString ControlFolder(QString* error)
{
    QString folder = environmentFolder("KOVEX_RUNTIME_DIR");
    if (folder.isEmpty()) {
        const QString runtime = environmentFolder("XDG_RUNTIME_DIR");
        // With XDG_RUNTIME_DIR=/run/user/1000 this is /run/user/1000/kovex; with neither variable
        // set and euid 1000 it is /tmp/kovex-1000.
        folder = runtime.isEmpty() ? QStringLiteral("/tmp/kovex-%1").arg(::geteuid()) : runtime + QStringLiteral("/kovex");
    }
    const QByteArray path = folder.toLocal8Bit();
    // A folder that already exists is accepted here and checked below, since it may not have been
    // made by this call.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *error = folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    struct stat info {};
    // lstat refuses a symlink instead of following it, and any group or other permission bit
    // rejects the folder.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        *error = folder + QStringLiteral(" no es una carpeta privada del usuario");
        return {};
    }
    return folder;
}

ControlServer::ControlServer(ControlHandlers handlers, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers))
{
    connect(&server_, &QLocalServer::newConnection, this, &ControlServer::Accept);
}

bool ControlServer::Listen(QString* error)
{
    const QString folder = ControlFolder(error);
    if (folder.isEmpty())
        return false;
    const QString path = folder + QStringLiteral("/kvaux-%1").arg(::getpid());
    QLocalServer::removeServer(path);   // left by an ended program whose number this one got
    // Restricts the socket file to this user, besides the peer check in Accept.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path)) {
        *error = path + QStringLiteral(": ") + server_.errorString();
        return false;
    }
    return true;
}

void ControlServer::Accept()
{
    while (QLocalSocket* connection = server_.nextPendingConnection()) {
        // Each connection deletes itself once it disconnects, whether it was refused or served.
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        if (!peerIsSameUser(connection->socketDescriptor())) {
            connection->abort();
            continue;
        }
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] { Read(*connection); });
        // Bytes may have arrived before readyRead was connected, so they are read at once.
        Read(*connection);
    }
}

void ControlServer::Read(QLocalSocket& connection)
{
    while (connection.canReadLine()) {
        QByteArray request = connection.readLine(MaxRequest + 1);
        // A line that reaches the read limit before its newline is too long, and the connection is
        // dropped.
        if (!request.endsWith('\n')) {
            connection.abort();
            return;
        }
        request.chop(1);
        // The close handler is deferred to the event loop so the "ok" is written and flushed
        // before the window closes.
        const bool closing = request == "close";
        connection.write(Answer(request) + '\n');
        connection.flush();
        if (closing && handlers_.close)
            QTimer::singleShot(0, this, handlers_.close);
    }
    // An unfinished line already longer than the limit can never become a valid request, so
    // nothing more is buffered.
    if (connection.bytesAvailable() > MaxRequest)
        connection.abort();
}

QByteArray ControlServer::Answer(const QByteArray& request)
{
    const QList<QByteArray> words = request.split(' ');
    if (request == "caption")
        return handlers_.caption ? handlers_.caption().toUtf8() : QByteArray();
    if (request == "status")
        return QStringLiteral("messages %1 last %2 %3 activations %4")
            .arg(messages_).arg(lastMessage_).arg(lastFirst_).arg(activations_).toUtf8();
    if (request == "activate") {
        ++activations_;
        if (handlers_.activate)
            handlers_.activate();
        return "ok";
    }
    if (request == "close")
        return "ok";
    // "msg 12 -3" records 12 and -3, while "msg 12", "msg a 3" or a doubled space fall through to
    // "error" and leave the counters unchanged.
    if (words.size() == 3 && words[0] == "msg") {
        bool messageOk = false, firstOk = false;
        const qint64 message = words[1].toLongLong(&messageOk);
        const qint64 first = words[2].toLongLong(&firstOk);
        if (messageOk && firstOk) {
            ++messages_;
            lastMessage_ = message;
            lastFirst_ = first;
            if (handlers_.message)
                handlers_.message(message, first);
            return "ok";
        }
    }
    return "error";
}

} // namespace kv::keyboard
