/*
 * Carries bus messages over a Qt local socket. The constructor makes a Receiver, which replaces a
 * stale socket file and listens with user-only access. Connections from the same user are read
 * line by line, decoded and queued to the handler through the server's event loop, and Post uses
 * the same queue. Send checks the name and writes one encoded line to the socket through PostLine.
 * Encode and Decode define the text of that line.
 */
#include "launcher/core/MessageBus.h"

#include "launcher/core/AuxSockets.h"
#include "platform/log/TLogFile.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cctype>
#include <charconv>
#include <vector>

namespace kv::launcher {

namespace {

// The limit on name length, and the byte limit for one line read from a connection.
constexpr std::size_t MaxName = 64;
constexpr qint64 MaxLine = 256;

bool validName(std::string_view name)
{
    if (name.empty() || name.size() > MaxName)
        return false;
    for (const char c : name) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
        if (!(std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'))
            return false;
    }
    return true;
}

bool readNumber(std::string_view text, std::int64_t& value)
{
    const auto end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x" and "" are refused, "+5" is refused by
    // std::from_chars, and "-5" is read as -5.
    return error == std::errc() && stop == end && !text.empty();
}

} // namespace

// The Qt side: the server, its connections and the queue to the handler.
class MessageBus::Receiver {
public:
    Receiver(const std::filesystem::path& socket, Handler handler) : handler_(std::move(handler))
    {
        const QString name = QString::fromStdString(socket.string());
        // Somebody answering there is a live receiver; a socket file nobody answers is stale.
        if (SomebodyListens(socket))
            return;
        // Removes the stale socket file, because listen would fail while it exists.
        QLocalServer::removeServer(name);
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_.listen(name))
            return;
        // The server is the context object, so the connection ends when the server is destroyed.
        QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { Accept(); });
    }

    bool Listening() const { return server_.isListening(); }

    void Queue(const BusMessage& message)
    {
        // Queued on the server's thread, so the handler runs later from the event loop and never
        // inside Queue; the message is captured by copy.
        QMetaObject::invokeMethod(
            &server_, [this, message] { handler_(message); }, Qt::QueuedConnection);
    }

private:
    void Accept()
    {
        while (QLocalSocket* connection = server_.nextPendingConnection()) {
            // A peer of another user is logged, aborted and deleted, and the loop goes on to the
            // next pending connection.
            if (!PeerIsSameUser(static_cast<int>(connection->socketDescriptor()))) {
                LogFile().WriteLog(ltFail, "MessageBus: conexión de otro usuario rechazada");
                connection->abort();
                connection->deleteLater();
                continue;
            }
            QObject::connect(connection, &QLocalSocket::readyRead, connection, [this, connection] { Read(*connection); });
            // Each connection deletes itself when it disconnects; the receiver keeps no list of
            // them.
            QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            // Data already buffered before readyRead was connected would otherwise wait for the
            // next arrival.
            Read(*connection);
        }
    }

    // Whole lines only; a line too long or malformed ends the connection.
    void Read(QLocalSocket& connection)
    {
        while (connection.canReadLine()) {
            const QByteArray line = connection.readLine(MaxLine + 1);
            BusMessage message;
            // The last byte, the newline, is left out before decoding. A line without a newline,
            // meaning it was cut at the limit, ends the connection, and so does "X 1 2\r\n",
            // because "2\r" is not a number.
            if (!line.endsWith('\n') || !Decode(std::string_view(line.constData(), line.size() - 1), message)) {
                connection.abort();
                return;
            }
            Queue(message);
        }
        // Unterminated data above the limit ends the connection, so the buffer cannot grow without
        // bound.
        if (connection.bytesAvailable() > MaxLine)
            connection.abort();
    }

    Handler handler_;
    QLocalServer server_;
};

// socket_ is declared before receiver_, so it is already set when the Receiver is built from it.
MessageBus::MessageBus(std::filesystem::path socket, Handler handler)
    : socket_(std::move(socket)), receiver_(std::make_unique<Receiver>(socket_, std::move(handler)))
{
}

MessageBus::~MessageBus() = default;

bool MessageBus::Listening() const
{
    return receiver_->Listening();
}

void MessageBus::Post(const BusMessage& message)
{
    receiver_->Queue(message);
}

bool MessageBus::Send(const std::filesystem::path& socket, const BusMessage& message)
{
    // A bad name is refused before any connection is made; the numbers always encode.
    if (!validName(message.name))
        return false;
    return PostLine(socket, Encode(message));
}

std::string MessageBus::Encode(const BusMessage& message)
{
    // Example: {"WM_REFRESHCONNECTION", 0, -5} gives "WM_REFRESHCONNECTION 0 -5", and Decode reads
    // it back the same.
    return message.name + " " + std::to_string(message.first) + " " + std::to_string(message.second);
}

bool MessageBus::Decode(std::string_view line, BusMessage& message)
{
    // The line splits at its first two blanks and everything after the second must be one number,
    // so an extra blank or a doubled blank fails.
    const auto firstBlank = line.find(' ');
    if (firstBlank == std::string_view::npos)
        return false;
    const auto secondBlank = line.find(' ', firstBlank + 1);
    if (secondBlank == std::string_view::npos)
        return false;
    BusMessage read;
    read.name = std::string(line.substr(0, firstBlank));
    if (!validName(read.name) || !readNumber(line.substr(firstBlank + 1, secondBlank - firstBlank - 1), read.first) ||
        !readNumber(line.substr(secondBlank + 1), read.second))
        return false;
    // `message` is assigned only on success and keeps its value on failure.
    message = std::move(read);
    return true;
}

} // namespace kv::launcher
