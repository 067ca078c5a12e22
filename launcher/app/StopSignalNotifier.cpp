/*
 * SIGTERM reaches the Qt loop through a file-scope socket pair: the handler sets a flag and writes
 * a byte to one end, and a notifier on the other end drains it and calls onStop. The pair and flag
 * are shared, so they serve one instance at a time.
 */
#include "launcher/app/StopSignalNotifier.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::launcher {
namespace {

int pair_[2] = {-1, -1};
volatile std::sig_atomic_t requested_ = 0;

void OnSignal(int)
{
    // The handler saves and restores errno because write may change it under the code the signal
    // interrupted.
    const int saved = errno;
    requested_ = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pair_[0], &byte, 1);
    errno = saved;
}

} // namespace

StopSignalNotifier::StopSignalNotifier(std::function<void()> onStop, QObject* parent)
    : QObject(parent), onStop_(std::move(onStop))
{
    // Cleared so that Requested reports only signals that arrive after this instance exists.
    requested_ = 0;
    // Without the pair SIGTERM keeps its default action: the launcher still runs, it only ends
    // the hard way.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair_) != 0) return;
    notifier_ = new QSocketNotifier(pair_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

StopSignalNotifier::~StopSignalNotifier()
{
    if (!notifier_) return;
    ::signal(SIGTERM, SIG_DFL);
    delete notifier_;
    ::close(pair_[0]);
    ::close(pair_[1]);
    pair_[0] = pair_[1] = -1;
}

bool StopSignalNotifier::Requested()
{
    return requested_ != 0;
}

void StopSignalNotifier::Drain()
{
    char bytes[16];
    // Reads until the nonblocking end is empty, so several signals give one onStop call per
    // activation.
    while (::read(pair_[1], bytes, sizeof bytes) > 0) {
    }
    if (onStop_) onStop_();
}

} // namespace kv::launcher
