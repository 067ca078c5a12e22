#include "server/host/PeerCallShare.h"

#include "runtime/os/Os.h"

#include <string>

namespace kv::host {

PeerCallShare::Place PeerCallShare::take()
{
    bool log = false;
    {
        std::lock_guard lock(mutex_);
        if (taken_ < places_) {
            ++taken_;
            return Place(shared_from_this());
        }
        log = !refusalLogged_;
        refusalLogged_ = true;
    }
    if (log)
        os::reportEvent("vostreld", os::EventType::Warning,
                        std::string(kPeerShareFull) + " (" + std::to_string(places_) + " a la vez, [Limits] PeerWorkers)");
    throw ERemoteActivationError(kPeerShareFull);
}

void PeerCallShare::giveBack() noexcept
{
    std::lock_guard lock(mutex_);
    --taken_;
    refusalLogged_ = false;
}

} // namespace kv::host
