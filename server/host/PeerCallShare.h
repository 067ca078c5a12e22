#pragma once
// The share of the workers that may wait on other servers at once. A worker takes a place before
// it reaches another server's daemon (connect, hello, the object there) and before each call it
// sends there, and gives it back once the answer came or the wait ended. When every place is
// taken the call is refused at once, so however slow another server is, or whoever holds its
// address, the callers of this server alone always find a worker.

#include "runtime/complus/ComPlusErrors.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace kv::host {

// What a call beyond the share is refused with.
inline constexpr const char* kPeerShareFull =
    "Demasiadas llamadas en espera de otros servidores: inténtelo más tarde";

class PeerCallShare : public std::enable_shared_from_this<PeerCallShare> {
public:
    // A place held until it goes.
    class Place {
    public:
        explicit Place(std::shared_ptr<PeerCallShare> share) : share_(std::move(share)) {}
        ~Place() { share_->giveBack(); }
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

    private:
        std::shared_ptr<PeerCallShare> share_;
    };

    // `places` 0: no call waits on another server.
    explicit PeerCallShare(std::size_t places) : places_(places) {}

    // ERemoteActivationError (kPeerShareFull) when every place is taken; the first refusal after a
    // place was free is logged, so a flood of them writes one line.
    Place take();

private:
    void giveBack() noexcept;

    const std::size_t places_;
    std::mutex mutex_;
    std::size_t taken_ = 0;
    bool refusalLogged_ = false;
};

} // namespace kv::host
