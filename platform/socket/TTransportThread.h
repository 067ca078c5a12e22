#pragma once
// The thread that owns a connection's transport while callbacks are supported. It connects the
// transport, then waits without limit on the socket and on a wake-up descriptor: input becomes a
// "block arrived" event; a posted block is sent, followed by a waiting receive when a reply is
// awaited ("block arrived" again) or by "block sent". A failure is posted as "thread failed" and
// raised by the owner; a failure of the connection itself also closes the transport, which ends
// the thread. The thread ends too when termination is requested.

#include "platform/socket/ITransport.h"
#include "platform/socket/TransportEvents.h"

#include <chrono>
#include <memory>
#include <thread>

namespace kv {

inline constexpr std::chrono::milliseconds kTransportThreadJoinLimit{180000};

class TTransportThread {
public:
    explicit TTransportThread(TransportRef transport);
    // Terminates, waiting up to the join limit.
    ~TTransportThread();
    TTransportThread(const TTransportThread&) = delete;
    TTransportThread& operator=(const TTransportThread&) = delete;

    void PostSend(DataBlockRef block, bool waitForReply);
    // The thread uses `transport` from now on (the one it had is closed).
    void PostTransport(TransportRef transport);
    // Requests the end and waits for it up to `limit`; true when the thread ended in time. A
    // thread that did not is left to end by itself.
    bool Terminate(std::chrono::milliseconds limit = kTransportThreadJoinLimit);

    TransportEvents& Events() noexcept;
    bool Finished() const;

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace kv
