#pragma once
// The launcher's registered window messages ("FILE_NOTIFIER_MSG", "WM_REFRESHCONNECTION",
// "VisorTableroMenuActualizar", "WM_CREATEPANELTABLERO") between processes: the launcher's window
// listens on the bus socket of its user and installation (MessageBusSocket, in the user's private
// runtime folder) and any program of the same user sends to it. A send returns as soon as the
// message is written; the receiver handles it later, from its event loop's queue, so a sender never
// waits for the window (and a message sent from inside a handler is handled after it).
//
// On the wire a message is one line: its registered name, the first and the second parameter in
// decimal ("WM_REFRESHCONNECTION 0 0"). Names travel instead of numbers because the numbers are
// registered per process (RegisterWindowMessage). Peers of another user are refused.
//
// The receiving end needs a Qt event loop in its thread; sending needs none.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kv::launcher {

struct BusMessage {
    std::string name;
    std::int64_t first = 0;
    std::int64_t second = 0;
    bool operator==(const BusMessage&) const = default;
};

class MessageBus {
public:
    using Handler = std::function<void(const BusMessage&)>;

    // Listens on `socket` (a stale socket left by an ended receiver is replaced); Listening() is
    // false when another receiver answers there already or the socket cannot be made.
    MessageBus(std::filesystem::path socket, Handler handler);
    ~MessageBus();
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    bool Listening() const;
    const std::filesystem::path& Socket() const { return socket_; }

    // A message to this receiver from inside the process, handled from the queue like the others.
    void Post(const BusMessage& message);

    // Writes the message to the receiver at `socket` and returns: false when nobody listens there
    // or the message is malformed.
    static bool Send(const std::filesystem::path& socket, const BusMessage& message);

    // The line of a message, and a line read back: names are 1 to 64 letters, digits and '_'.
    static std::string Encode(const BusMessage& message);
    static bool Decode(std::string_view line, BusMessage& message);

private:
    class Receiver;
    std::filesystem::path socket_;
    std::unique_ptr<Receiver> receiver_;
};

} // namespace kv::launcher
