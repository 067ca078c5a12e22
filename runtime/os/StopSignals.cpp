/*
 * Blocks SIGTERM and SIGINT with pthread_sigmask, and lets one thread take them with sigwait and
 * run the stop action. The destructor sets leaving_ and, when no signal came, sends SIGTERM to
 * that thread so that sigwait returns and the join can finish.
 */
#include "runtime/os/StopSignals.h"

#include <pthread.h>
#include <signal.h>

namespace kv::os {
namespace {

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void BlockStopSignals()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignalWaiter::StopSignalWaiter(std::function<void()> onStop)
    : thread_([this, onStop = std::move(onStop)] {
          const sigset_t set = stopSignals();
          int signal = 0;
          sigwait(&set, &signal);
          // A signal sent by the destructor itself must not run the stop action.
          if (leaving_) return;
          signalled_ = true;
          onStop();
      })
{
}

StopSignalWaiter::~StopSignalWaiter()
{
    leaving_ = true;
    if (!signalled_) pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

} // namespace kv::os
