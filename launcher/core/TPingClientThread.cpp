/*
 * Runs one ping on a detached thread that owns nothing but a shared State. The object and the
 * thread meet only through that State. The thread writes finished, succeeded and error once under
 * the mutex and signals ended. The owner sets terminated through Terminate(), and reads the
 * outcome through WaitFor(), Succeeded() and ErrorMessage() under the same mutex. A successful
 * ping also stores today's day number in the settings file, so the next due check counts from it.
 */
#include "launcher/core/TPingClientThread.h"

#include "launcher/core/PingCallBytes.h"
#include "launcher/core/UsagePing.h"
#include "platform/log/TLogFile.h"
#include "runtime/ini/IniFile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kv::launcher {

// terminated is atomic because SendPing polls it without the mutex. The other fields are guarded
// by the mutex.
struct TPingClientThread::State {
    Job job;
    std::atomic<bool> terminated{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    bool succeeded = false;
    std::string error;
};

namespace {

// Posts the call and waits for the answer on this thread's own event loop; raises with the
// failure's text. A request to terminate aborts the transfer within a tenth of a second.
void SendPing(const TPingClientThread::Job& job, const std::atomic<bool>& terminated)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QString::fromStdString(job.endpoint))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    // Qt ends a transfer that stays idle this long, so a stalled service cannot keep the thread
    // alive forever.
    request.setTransferTimeout(static_cast<int>(TPingClientThread::TransferTimeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.post(request, QByteArray::fromStdString(EncodePingCall(job.version, job.text)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, reply, [&] {
        if (terminated) reply->abort();
    });
    watch.start(100);
    // A reply that has already finished would never emit finished again, so the loop is entered
    // only while it is still running.
    if (!reply->isFinished()) loop.exec();
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    // The body is decoded before the status checks, so that an HTTP error can still carry the
    // service's own message.
    const auto answer = DecodePingAnswer(std::string_view(body.constData(), std::size_t(body.size())));
    // No HTTP status means the transfer itself failed (abort, timeout, refused connection), so
    // Qt's error text is raised.
    if (!status.isValid()) throw std::runtime_error(reply->errorString().toStdString());
    if (status.toInt() != 200) {
        std::string message = "el servicio respondió HTTP " + std::to_string(status.toInt());
        if (answer && !answer->message.empty()) message += " (" + answer->message + ")";
        throw std::runtime_error(message);
    }
    if (!answer) throw std::runtime_error("el servicio respondió algo que no es una respuesta de ping");
    if (!answer->done) throw std::runtime_error(answer->message);
}

void Run(const std::shared_ptr<TPingClientThread::State>& state)
{
    bool succeeded = false;
    std::string error;
    try {
        SendPing(state->job, state->terminated);
        // Runs only after SendPing returned without raising, so a failed ping leaves the last day
        // unchanged.
        IniFile(state->job.settingsFile).writeInteger(PingSection, PingLastDayKey, TodayDayNumber());
        LogFile().WriteLog(ltAudit, "Ping Kovex exitoso.");
        succeeded = true;
    } catch (const std::exception& e) {
        error = e.what();
        LogFile().WriteLog(ltFail, "Error en ping: " + error);
    } catch (...) {
        error = "error desconocido";
        LogFile().WriteLog(ltFail, "Error en ping: " + error);
    }
    // The outcome is published in one locked step, and the notify comes last, so a woken waiter
    // sees all three fields consistent.
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->succeeded = succeeded;
    state->error = std::move(error);
    state->ended.notify_all();
}

} // namespace

TPingClientThread::TPingClientThread(Job job) : state_(std::make_shared<State>())
{
    state_->job = std::move(job);
    // The thread gets its own reference to the state, so finishing after the object is destroyed
    // touches only memory it keeps alive.
    std::thread(Run, state_).detach();   // the state is shared, so the thread may outlive this object
}

TPingClientThread::~TPingClientThread()
{
    Terminate();
    // Waits at most StopWait. After that the destructor returns even while the transfer is still
    // finishing.
    WaitFor(StopWait);
}

void TPingClientThread::Terminate()
{
    state_->terminated = true;
}

bool TPingClientThread::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(state_->mutex);
    // The predicate guards against spurious wakeups, and it returns true at once if the thread had
    // already finished before the call.
    return state_->ended.wait_for(lock, timeout, [this] { return state_->finished; });
}

bool TPingClientThread::Succeeded() const
{
    std::lock_guard lock(state_->mutex);
    return state_->succeeded;
}

std::string TPingClientThread::ErrorMessage() const
{
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

} // namespace kv::launcher
