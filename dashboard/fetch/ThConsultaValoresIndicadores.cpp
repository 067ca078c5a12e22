/*
 * Runs indicator fetches on a worker thread that takes turns with the viewer. Each Resume passes
 * the turn to the worker; run performs one fetchValues, stamps the time and passes the turn back.
 * fetchValues logs on, walks boards, panels and indicators into a fresh recordset, and records
 * success or the error text rather than throwing. Terminate and the destructor set terminate,
 * which the loop obeys at its next wait.
 */
#include "dashboard/fetch/ThConsultaValoresIndicadores.h"

#include "dashboard/service/ServicioTableroSoap.h"
#include "platform/db/RecordsetTransfer.h"
#include "runtime/text/Text.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace kv::dashboard {

// Everything the worker thread works with. The thread holds a reference of its own, so the state
// outlives a viewer that goes away during a fetch.
struct ThConsultaValoresIndicadores::Worker {
    Worker(std::string id, std::string u, std::string p)
        : installationId(std::move(id)), user(std::move(u)), password(std::move(p)), values(NewIndicatorRecordset())
    {
    }

    // Fixed at creation.
    const std::string installationId, user, password;
    SoapMessage message;
    HttpChannel channel;

    // The turn: whose side may touch the shared data below.
    mutable std::mutex mutex;
    mutable std::condition_variable turnChanged;
    // Set only by the constructor and Resume; cleared by the worker when a fetch ends or when the
    // loop exits.
    bool workerTurn = false;
    bool terminate = false;
    bool ended = false;

    // Shared by turns.
    RecordsetRef values;
    bool success = false;
    std::string errorText;
    TDateTime fetchTime = 0;
    std::string companyFilter;

    void run();
    void fetchValues();
    void walk(AperturaTableroService& boards);
};

namespace {

bool blankText(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

} // namespace

void ThConsultaValoresIndicadores::Worker::run()
{
    for (;;) {
        {
            std::unique_lock lock(mutex);
            turnChanged.wait(lock, [this] { return workerTurn || terminate; });
            if (terminate) break;
        }
        try {
            fetchValues();
            // Stamped after every fetch, failed or not, because fetchValues reports its failures
            // through success and errorText instead of throwing.
            fetchTime = Now();
        } catch (...) {
            // Nothing leaves the thread: a failure here (memory) is a failed fetch like any other.
            success = false;
            errorText = "The indicator values could not be fetched";
        }
        {
            std::lock_guard lock(mutex);
            workerTurn = false;
        }
        turnChanged.notify_all();
    }
    // The network objects were made on this thread and go with it.
    channel.ReleaseNetwork();
    std::lock_guard lock(mutex);
    ended = true;
    // Cleared here too: a Resume that slipped in after termination would otherwise leave Suspended
    // false and WaitForTurn waiting until its timeout.
    workerTurn = false;
    turnChanged.notify_all();
}

void ThConsultaValoresIndicadores::Worker::fetchValues()
{
    errorText.clear();
    // Each fetch gets a new recordset, so rows never pile up across fetches; when a fetch fails
    // midway, the rows added so far stay, with success false.
    values = NewIndicatorRecordset();
    try {
        const auto login = CoLoginService::Create(message, channel);
        try {
            // An error from the retry is not caught here and ends the fetch through the outer
            // handlers.
            login->LoginApertura(installationId, user, password);
        } catch (const Exception& e) {
            // Only an unreachable service earns a second try; other log-on errors are left to the
            // list calls, which fail on their own when the session is missing.
            if (IsConnectionFailure(e.Message())) login->LoginApertura(installationId, user, password);
        }
        const auto boards = CoAperturaTableroService::Create(message, channel);
        walk(*boards);
        try {
            // A failed log-off is ignored: the rows are already complete, so the fetch still
            // counts as a success.
            login->LogoutApertura();
        } catch (const Exception&) {
        }
        success = true;
    } catch (const Exception& e) {
        success = false;
        errorText = ConnectionErrorText(e.Message());
    } catch (const std::exception& e) {
        success = false;
        errorText = e.what();
    }
}

void ThConsultaValoresIndicadores::Worker::walk(AperturaTableroService& boards)
{
    // Tested once per fetch; a blank filter keeps every panel.
    const bool filtered = !blankText(companyFilter);
    for (const TRoTablero& board : boards.ObtenerListaTablero()) {
        for (const TRoPanel& panel : boards.ObtenerListaPanel(board)) {
            // A skipped panel costs no indicator call: with the filter "acme s.a.", a panel of
            // "ACME S.A." is walked and a panel of "OTRA LTDA." is not.
            if (filtered && !text::equalsIgnoreCase(panel.Empresa, companyFilter)) continue;
            for (const TRoIndicador& indicator : boards.ObtenerListaIndicador(panel)) AddIndicatorRow(*values, indicator);
        }
    }
}

ThConsultaValoresIndicadores::ThConsultaValoresIndicadores(bool createSuspended, std::string server,
                                                           std::string installationId, std::string user,
                                                           std::string password, int port)
    : worker_(std::make_shared<Worker>(std::move(installationId), std::move(user), std::move(password))),
      serviceUrl_(NormalizeServiceURL(server)), port_(port)
{
    worker_->channel.setTargetURL(serviceUrl_);
    // Written before the thread exists, so no lock is needed; true means the first fetch starts as
    // soon as run begins waiting.
    worker_->workerTurn = !createSuspended;
    // The lambda's own shared_ptr keeps Worker alive after this object is gone.
    thread_ = std::thread([worker = worker_] { worker->run(); });
}

ThConsultaValoresIndicadores::~ThConsultaValoresIndicadores()
{
    bool fetching = false;
    {
        std::lock_guard lock(worker_->mutex);
        fetching = worker_->workerTurn;
        worker_->terminate = true;
    }
    worker_->turnChanged.notify_all();
    // The detached thread finishes the cancelled fetch, sees terminate at its next wait, and drops
    // the last Worker reference.
    if (fetching) {
        // Not waited for: the call in progress ends at once and the thread frees its own state.
        worker_->channel.Cancel();
        thread_.detach();
    } else {
        // Not fetching: run wakes on terminate and exits, so the join returns promptly.
        thread_.join();
    }
}

bool ThConsultaValoresIndicadores::Suspended() const
{
    std::lock_guard lock(worker_->mutex);
    return !worker_->workerTurn;
}

void ThConsultaValoresIndicadores::Resume()
{
    {
        std::lock_guard lock(worker_->mutex);
        if (worker_->workerTurn) throw std::logic_error("The indicator thread is already fetching");
        // Once the loop has ended, a resume does nothing and the viewer keeps its turn.
        if (worker_->ended) return;
        worker_->workerTurn = true;
    }
    worker_->turnChanged.notify_all();
}

bool ThConsultaValoresIndicadores::WaitForTurn(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(worker_->mutex);
    return worker_->turnChanged.wait_for(lock, timeout, [this] { return !worker_->workerTurn; });
}

void ThConsultaValoresIndicadores::Terminate()
{
    {
        std::lock_guard lock(worker_->mutex);
        worker_->terminate = true;
    }
    worker_->turnChanged.notify_all();
}

namespace {

// The shared data belongs to the viewer only between fetches.
void requireViewerTurn(const ThConsultaValoresIndicadores& thread)
{
    // Only Resume gives the turn to the worker, so a viewer calling from one thread keeps its turn
    // between this check and the access.
    if (!thread.Suspended())
        throw std::logic_error("The indicator thread is fetching: its data is read only between fetches");
}

} // namespace

std::string ThConsultaValoresIndicadores::ValuesAsText() const
{
    requireViewerTurn(*this);
    return RecordsetToText(worker_->values, true);
}

RecordsetRef ThConsultaValoresIndicadores::Values() const
{
    requireViewerTurn(*this);
    return worker_->values;
}

bool ThConsultaValoresIndicadores::Success() const
{
    requireViewerTurn(*this);
    return worker_->success;
}

std::string ThConsultaValoresIndicadores::ErrorText() const
{
    requireViewerTurn(*this);
    return worker_->errorText;
}

TDateTime ThConsultaValoresIndicadores::FetchTime() const
{
    requireViewerTurn(*this);
    return worker_->fetchTime;
}

std::string ThConsultaValoresIndicadores::CompanyFilter() const
{
    requireViewerTurn(*this);
    return worker_->companyFilter;
}

void ThConsultaValoresIndicadores::setCompanyFilter(std::string company)
{
    requireViewerTurn(*this);
    worker_->companyFilter = std::move(company);
}

void ThConsultaValoresIndicadores::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds call)
{
    requireViewerTurn(*this);
    // Applied only on the viewer's turn, so the channel is never reconfigured while a fetch is
    // using it.
    worker_->channel.setTimeouts(connect, call);
}

} // namespace kv::dashboard
