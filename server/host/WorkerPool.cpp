/*
 * Callers queue pointers to Job entries on their own stacks; run blocks until a worker marks the
 * entry done, so each entry outlives its use.
 */
#include "server/host/WorkerPool.h"

namespace kv::host {

WorkerPool::WorkerPool(std::size_t threads)
{
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back(&WorkerPool::serve, this);
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::run(const std::function<void()>& job)
{
    Job entry{&job};
    std::unique_lock lock(mutex_);
    jobs_.push_back(&entry);
    queued_.notify_one();
    finished_.wait(lock, [&] { return entry.done; });
}

void WorkerPool::serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        // With the queue empty, only stopping_ gets past the wait, so jobs already queued are
        // drained before any worker leaves.
        if (jobs_.empty()) return;
        Job* job = jobs_.front();
        jobs_.pop_front();
        lock.unlock();
        try {
            (*job->body)();
        } catch (...) {
        }
        lock.lock();
        job->done = true;
        // finished_ is shared by every waiting caller, so all are woken and each checks its own
        // entry.
        finished_.notify_all();
    }
}

} // namespace kv::host
