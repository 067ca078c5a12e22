#pragma once
// One accepted connection: a reader thread that reads the peer's blocks one after the other and
// hands each to the worker pool to be served by the connection's own interpreter, which keeps the
// objects the peer created, and the peer hello that may make the connection a peer server's. When
// the peer goes, or sends a damaged block (answered "Invalid data
// packet" first), the connection ends and its objects are released: their live activations end.
//
// The worker only builds the reply; the reader thread writes it, within the send deadline, before
// it reads the next block. A peer that does not read its replies holds its own connection only,
// never a worker, and loses the connection when the deadline passes.
//
// Between calls a connection waits for its next block at most IdleTimeout, or SessionIdleTimeout
// while one of its objects holds a signed-on session (or, after a good peer hello, while it holds
// any object: the peer server proved the installation's key). Without either it lives at most
// UnsignedLifetime from its accept, however busy: it is closed between calls once that passed, so
// a caller that never signs on cannot keep a slot by calling now and then.

#include "platform/socket/BlockChannel.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "runtime/complus/ObjectContext.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace kv::host {

class CallGate;
class HeldSessions;
class HostInterpreter;
class PeerHelloServer;
class WorkerPool;

// A connection's deadlines beyond the channel's own.
struct ConnectionDeadlines {
    std::chrono::milliseconds sessionIdleTimeout;   // the wait for a block while a session is held
    std::chrono::milliseconds unsignedLifetime;     // from the accept, while none is held
};

class HostConnection {
public:
    // Takes `fd`; starts serving at once. `ended` is called on the reader thread as it ends.
    // `sessions` counts the connection's objects that hold a signed-on session.
    HostConnection(int fd, LocalObjectFactory factory, std::shared_ptr<PeerHelloServer> hello, InterpreterLimits limits,
                   ChannelLimits channelLimits, WorkerPool& workers, CallGate& gate, std::function<void()> ended,
                   std::shared_ptr<const HeldSessions> sessions, ConnectionDeadlines deadlines);
    // Closes the socket and waits for the reader.
    ~HostConnection();
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    // Ends the connection: the reader wakes from its read and lets the objects go.
    void close() noexcept;
    bool finished() const noexcept { return finished_; }

private:
    void serve() noexcept;
    void serveOne(BlockChannel& channel, TDataBlockInterpreter& interpreter, const DataBlockRef& block);
    // The wait for the next block; zero when the connection's lifetime is over.
    std::chrono::milliseconds idleTimeout(const HostInterpreter& interpreter) const;

    const int fd_;
    const LocalObjectFactory factory_;
    const std::shared_ptr<PeerHelloServer> hello_;
    const InterpreterLimits limits_;
    const ChannelLimits channelLimits_;
    const std::function<void()> ended_;
    const std::shared_ptr<const HeldSessions> sessions_;
    const ConnectionDeadlines deadlines_;
    const std::chrono::steady_clock::time_point accepted_;
    WorkerPool& workers_;
    CallGate& gate_;
    std::atomic<bool> finished_{false};
    std::thread reader_;
};

} // namespace kv::host
