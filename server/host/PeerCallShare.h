#pragma once
// The share of the workers that may wait on other servers at once. A worker takes a place before
// it reaches another server's daemon (connect, hello, the object there) and before each call it
// sends there, and gives it back once the answer came or the wait ended. When no place is left for
// the call the call is refused at once, so however slow another server is, or whoever holds its
// address, the callers of this server alone always find a worker.
//
// The places are shared among the sources of the calls (the source the host named for the
// caller's connection: a local account or a remote address, as password checks count them): a
// source may take a place only while it holds fewer than are left free, so one source flooding a
// slow peer holds at most half of the places (rounded up) and a source holding none takes any place
// still free. With one place (PeerWorkers=1) one source can hold it.

#include "runtime/complus/ComPlusErrors.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kv::host {

// What a call beyond the share is refused with.
inline constexpr const char* kPeerShareFull =
    "Demasiadas llamadas en espera de otros servidores: inténtelo más tarde";

class PeerCallShare : public std::enable_shared_from_this<PeerCallShare> {
public:
    using Log = std::function<void(const std::string&)>;

    // A place held until it goes.
    class Place {
    public:
        Place(std::shared_ptr<PeerCallShare> share, std::string source)
            : share_(std::move(share)), source_(std::move(source))
        {
        }
        Place(Place&& other) noexcept = default;   // the place goes with it
        ~Place()
        {
            if (share_) share_->giveBack(source_);
        }
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        Place& operator=(Place&&) = delete;

    private:
        std::shared_ptr<PeerCallShare> share_;
        std::string source_;
    };

    // `places` 0: no call waits on another server. An empty log writes to the system's event log.
    explicit PeerCallShare(std::size_t places, Log log = {});

    // ERemoteActivationError (kPeerShareFull) when no place is left for the source; the first
    // refusal after a place was given back is logged, so a flood of them writes one line.
    Place take(std::string_view source);
    // A place for the source of the call running on this thread.
    Place take();

private:
    void giveBack(const std::string& source) noexcept;

    const std::size_t places_;
    const Log log_;
    std::mutex mutex_;
    std::size_t taken_ = 0;
    std::map<std::string, std::size_t, std::less<>> held_;   // places held per source holding any
    bool refusalLogged_ = false;
};

} // namespace kv::host
