/*
 * Counts the places taken, in total and per source, under one mutex. take admits a source only
 * while the count it holds is below the places still free, and each Place calls giveBack when it
 * is destroyed. A refused take logs only if no refusal has been logged since the last give-back,
 * then throws.
 */
#include "server/host/PeerCallShare.h"

#include "runtime/complus/ObjectContext.h"
#include "runtime/os/Os.h"

#include <string>

namespace kv::host {

PeerCallShare::PeerCallShare(std::size_t places, Log log) : places_(places), log_(std::move(log))
{
}

PeerCallShare::Place PeerCallShare::take(std::string_view source)
{
    bool log = false;
    {
        std::lock_guard lock(mutex_);
        const auto holding = held_.find(source);
        const std::size_t held = holding == held_.end() ? 0 : holding->second;
        // E.g. 4 places with 2 taken by one source: it holds 2, which is not below 4−2, so it is
        // refused; a source holding none still passes, since 0 < 2.
        if (held < places_ - taken_) {
            ++taken_;
            ++held_[std::string(source)];
            // shared_from_this needs the share to be owned by a shared_ptr; the Place then keeps
            // the share alive until it gives the place back.
            return Place(shared_from_this(), std::string(source));
        }
        log = !refusalLogged_;
        refusalLogged_ = true;
    }
    // The line is logged after the lock is released, so the log callback never runs while mutex_
    // is held.
    if (log) {
        const std::string line = std::string(kPeerShareFull) + " (" + std::to_string(places_) +
                                 " a la vez, [Limits] PeerWorkers, y un mismo origen no más de la mitad; rechazada: " +
                                 (source.empty() ? std::string("un origen sin comprobar") : std::string(source)) + ")";
        if (log_)
            log_(line);
        else
            os::reportEvent("vostreld", os::EventType::Warning, line);
    }
    throw ERemoteActivationError(kPeerShareFull);
}

PeerCallShare::Place PeerCallShare::take()
{
    const ObjectContext* context = ObjectContext::Current();
    // With no current call context the source is empty, which the log line names as an unchecked
    // origin.
    return take(context ? std::string_view(context->CallerOrigin()) : std::string_view());
}

void PeerCallShare::giveBack(const std::string& source) noexcept
{
    std::lock_guard lock(mutex_);
    --taken_;
    if (const auto holding = held_.find(source); holding != held_.end() && --holding->second == 0) held_.erase(holding);
    refusalLogged_ = false;
}

} // namespace kv::host
