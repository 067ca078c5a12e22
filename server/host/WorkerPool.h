#pragma once
// A fixed number of threads that serve the connections' calls, so that however many callers are
// connected, at most that many calls run at once and each runs on a thread whose logger the
// objects installed (a worker keeps its logger from call to call). A caller waits for its job.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kv::host {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    // Serves the jobs already queued, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `job` on a worker and waits for it. The job must not raise; one that does is stopped at
    // the worker's top.
    void run(const std::function<void()>& job);

private:
    struct Job {
        const std::function<void()>* body;
        bool done = false;
    };
    void serve();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<Job*> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace kv::host
