#pragma once
// The queue through which a transport thread reports to the thread that owns the connection: a
// block arrived, the thread failed, a block was sent. The owner takes only the kinds it is
// waiting for and leaves the rest in order, so a request of the peer that arrives during a wait
// for "sent" is still served later, in turn.

#include "platform/socket/TDataBlock.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <optional>

namespace kv {

struct TransportEvent {
    enum Kind { BlockArrived, ThreadFailed, BlockSent };
    Kind kind;
    DataBlockRef block;           // BlockArrived
    std::exception_ptr failure;   // ThreadFailed
};

class TransportEvents {
public:
    void Post(TransportEvent event);
    // The thread has ended: nothing more will be posted.
    void End();
    bool Ended() const;
    // The first event of one of `kinds`. Waiting, blocks until one is posted; nothing when the
    // thread has ended and none is left (or at once, when not waiting and none is there).
    std::optional<TransportEvent> Take(std::initializer_list<TransportEvent::Kind> kinds, bool wait = true);

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<TransportEvent> events_;
    bool ended_ = false;
};

} // namespace kv
