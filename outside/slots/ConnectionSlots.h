#pragma once
// The connection slots of a small HTTP server, capped in total and per peer address, and who gives
// way when a newcomer finds a scope full. A connection is in one of three stages: Incoming (a
// request is awaited or arriving: from its admission, or from the first byte of a later request),
// Answering (its request arrived whole: never pushed out), Idle (kept alive between requests).
// The one to give way is the connection idle longest, else the one whose request has been incoming
// longest, whatever its age. A fixed age below which a request is safe would let a peer that
// replaces its own connections before that age keep every slot; and a real client's request
// arrives in one go, so the server marks it Answering as soon as it has it (at admission, when it
// came with the connection) and no flood of newcomers can push it out.
//
// Not thread-safe: the server guards it. Times come from the caller, so the policy is tested on a
// manual clock.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kv::admission {

class ConnectionSlots {
public:
    using Id = std::uintptr_t;
    using Clock = std::chrono::steady_clock;
    enum class Stage { Incoming, Answering, Idle };

    ConnectionSlots(int maxConnections, int maxPerAddress);

    // Takes the newcomer in, Incoming from `now`, when the caps allow it, making room in a full
    // scope. Answers the connections pushed out (no longer held; the server closes them), or
    // nullopt when the newcomer is refused and nothing was pushed out.
    std::optional<std::vector<Id>> admit(Id id, std::uint32_t address, Clock::time_point now);
    // A connection's stage; its time runs from `now` unless the stage is the one it had. Ids not
    // held (pushed out, or removed) are ignored.
    void setStage(Id id, Stage stage, Clock::time_point now);
    void remove(Id id);

    bool holds(Id id) const { return held_.count(id) != 0; }
    std::vector<Id> ids() const;

private:
    struct Slot {
        std::uint32_t address = 0;
        Stage stage = Stage::Incoming;
        Clock::time_point since;
        std::uint64_t serial = 0;   // order of admission: breaks ties of `since`
    };

    // Within a scope (one address, or all): nothing to push out when it holds fewer than its cap,
    // else the connection to give way, or none that may.
    struct Room {
        bool free = false;
        std::optional<Id> giver;
    };
    Room roomIn(std::optional<std::uint32_t> address, int cap) const;
    static bool givesWayBefore(const Slot& a, const Slot& b);

    const int maxConnections_;
    const int maxPerAddress_;
    std::map<Id, Slot> held_;
    std::uint64_t admitted_ = 0;
};

} // namespace kv::admission
