#pragma once
// kvlogond's listener: the Unix socket of this account's log-on server in a folder only the
// account may enter (0700, made when missing; one owned by another account stops the start), the
// socket itself 0600. Each accepted connection of the same account is served on a thread of its
// own by its own interpreter, so a sign-on that waits for its dialog holds up no other connection;
// a peer of another account is answered with an error and closed. A connection's objects go when
// it ends, which signs off the sessions they own. The stop signal (an eventfd) also ends the
// sign-on dialogs still waiting.

#include "outside/logon/TLogOnServer.h"
#include "runtime/core/Exceptions.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace kv::logond {

KV_EXCEPTION_CLASS(ELogOnStart, Exception);

class LogOnDaemon {
public:
    // Listens at once. ELogOnStart when the folder or the socket cannot be made, or another
    // daemon answers at the socket (a stale socket file is replaced).
    explicit LogOnDaemon(LogOnSettings settings);
    // Ends every connection and removes the socket file.
    ~LogOnDaemon();
    LogOnDaemon(const LogOnDaemon&) = delete;
    LogOnDaemon& operator=(const LogOnDaemon&) = delete;

    // Accepts until requestStop.
    void serve();
    void requestStop() noexcept;

private:
    struct Connection {
        int fd = -1;
        std::atomic<bool> finished{false};
        std::thread thread;
    };

    void accept();
    void refuse(int fd, const std::string& message) noexcept;
    void reapFinished();

    std::shared_ptr<LogOnContext> context_;
    int listener_ = -1;
    int wake_ = -1;   // an eventfd that ends the accept loop
    std::list<Connection> connections_;
};

// Serves one accepted connection until its peer goes or sends a damaged block.
void ServeConnection(int fd, const std::shared_ptr<LogOnContext>& context) noexcept;

} // namespace kv::logond
