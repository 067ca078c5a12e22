/*
 * Runs a connection's transport on a thread of its own. The constructor makes a non-blocking
 * eventfd as a wake-up descriptor and starts run with a Shared state that both sides hold; run
 * connects the transport and repeats step until termination is asked or the transport reports
 * itself closed. Owners post commands into a mutex-guarded deque and then raise the eventfd. step
 * polls that descriptor and the transport's together, serves the commands in posting order, then
 * reads unsolicited input. Blocks, sends and failures go to the events queue, which run ends
 * before it fulfils the promise Terminate waits on.
 */
#include "platform/socket/TTransportThread.h"

#include "platform/socket/SocketErrors.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <poll.h>
#include <utility>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kv {

namespace {

// One unit of work for the thread: send a block, perhaps reading its reply at once, or switch to
// another transport.
struct Command {
    enum Kind { SendBlock, UseTransport };
    Kind kind;
    DataBlockRef block;
    bool waitForReply = false;
    TransportRef transport;
};

} // namespace

// What the thread and its owner share; the thread keeps it alive, so a thread left to end by
// itself never touches freed memory.
struct TTransportThread::Shared {
    TransportRef transport;   // the thread's own once it runs
    int wake = -1;
    std::mutex mutex;
    std::deque<Command> commands;
    std::atomic<bool> terminated{false};
    TransportEvents events;
    std::promise<void> finished;

    ~Shared()
    {
        if (wake >= 0) ::close(wake);
    }
    void post(Command command)
    {
        {
            std::lock_guard lock(mutex);
            commands.push_back(std::move(command));
        }
        wakeUp();
    }
    void wakeUp() noexcept
    {
        // Each post adds one to the eventfd counter; several posts before a read give a single
        // wake-up, which is enough because takeCommands empties the whole deque.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }
    std::deque<Command> takeCommands()
    {
        // The counter is reset before the deque is taken under the lock; a post landing between
        // the two is still taken now, and its extra wake-up later yields only an empty batch.
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wake, &count, sizeof count);
        std::lock_guard lock(mutex);
        return std::exchange(commands, {});
    }
    // False once termination is asked or the transport reports itself disconnected, which ends
    // both the command batch and the loop in run.
    bool running() const { return !terminated && transport->GetConnected(); }

    void received(DataBlockRef block)
    {
        if (block) events.Post({TransportEvent::BlockArrived, std::move(block), nullptr});
    }

    void serve(Command& command)
    {
        if (command.kind == Command::UseTransport) {
            // The current transport is closed before it is replaced; the new one is connected only
            // when it is not already.
            transport->SetConnected(false);
            transport = std::move(command.transport);
            if (!transport->GetConnected()) transport->SetConnected(true);
            return;
        }
        // The context from Send is handed to the waiting Receive, so the reply read is the one for
        // this block; nothing else is served meanwhile.
        const std::int32_t context = transport->Send(command.block);
        if (command.waitForReply)
            received(transport->Receive(true, context));
        else
            events.Post({TransportEvent::BlockSent, nullptr, nullptr});
    }

    // Waits without limit for input or a posted command, and serves what came.
    void step()
    {
        pollfd fds[2] = {{wake, POLLIN, 0}, {transport->GetWaitEvent(), POLLIN, 0}};
        int ready;
        // The timeout of -1 never expires, so Terminate must wake the poll through the eventfd; an
        // interrupted poll is retried.
        do ready = ::poll(fds, 2, -1);
        while (ready < 0 && errno == EINTR);
        if (ready < 0) throw ESocketConnectionError(std::strerror(errno));
        if (fds[0].revents) {
            auto posted = takeCommands();
            for (Command& command : posted) {
                // Once a command closes the transport, the rest of this batch is discarded with
                // the local deque.
                if (!running()) break;
                serve(command);
            }
        }
        // Unsolicited input is read only after the posted commands, and only while still running.
        if (fds[1].revents && running()) received(transport->Receive(false, 0));
    }

    // A failure of the connection itself closes the transport; every failure reaches the owner.
    void fail(std::exception_ptr failure)
    {
        try {
            // The failure is rethrown only to sort it by type: a connection error closes the
            // transport, which ends the loop; a failure while closing is swallowed so the report
            // below still goes out.
            std::rethrow_exception(failure);
        } catch (const ESocketConnectionError&) {
            try {
                transport->SetConnected(false);
            } catch (...) {
            }
        } catch (...) {
        }
        events.Post({TransportEvent::ThreadFailed, nullptr, std::move(failure)});
    }
};

TTransportThread::TTransportThread(TransportRef transport) : shared_(std::make_shared<Shared>())
{
    shared_->transport = std::move(transport);
    shared_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (shared_->wake < 0) throw ESocketConnectionError(std::strerror(errno));
    thread_ = std::thread(&TTransportThread::run, shared_);
}

TTransportThread::~TTransportThread() { Terminate(); }

void TTransportThread::run(std::shared_ptr<Shared> shared)
{
    // A failed connect is reported like any other failure; the loop then runs only if the
    // transport still reports itself connected.
    Shared& s = *shared;
    try {
        s.transport->SetConnected(true);
    } catch (...) {
        s.fail(std::current_exception());
    }
    while (s.running()) {
        try {
            s.step();
        } catch (...) {
            s.fail(std::current_exception());
        }
    }
    // The transport is closed and released before the queue is ended, and finished is set last, so
    // Terminate's join comes after all of this.
    try {
        s.transport->SetConnected(false);
    } catch (...) {
    }
    s.transport.reset();
    s.events.End();
    s.finished.set_value();
}

void TTransportThread::PostSend(DataBlockRef block, bool waitForReply)
{
    shared_->post({Command::SendBlock, std::move(block), waitForReply, nullptr});
}

void TTransportThread::PostTransport(TransportRef transport)
{
    shared_->post({Command::UseTransport, nullptr, false, std::move(transport)});
}

bool TTransportThread::Terminate(std::chrono::milliseconds limit)
{
    // After a join or a detach the thread is no longer joinable, so get_future below is called at
    // most once.
    if (!thread_.joinable()) return true;
    shared_->terminated = true;
    shared_->wakeUp();
    const bool ended = shared_->finished.get_future().wait_for(limit) == std::future_status::ready;
    if (ended)
        thread_.join();
    else
        thread_.detach();
    return ended;
}

TransportEvents& TTransportThread::Events() noexcept { return shared_->events; }

bool TTransportThread::Finished() const { return shared_->events.Ended(); }

} // namespace kv
