#include "outside/slots/ConnectionSlots.h"

#include <tuple>

namespace kv::admission {

ConnectionSlots::ConnectionSlots(int maxConnections, int maxPerAddress)
    : maxConnections_(maxConnections), maxPerAddress_(maxPerAddress)
{
}

std::optional<std::vector<ConnectionSlots::Id>> ConnectionSlots::admit(Id id, std::uint32_t address,
                                                                       Clock::time_point now)
{
    // Pushing one out of the address's scope also makes room in the whole, so only the first look
    // can refuse after nothing was pushed out, or the second after the first found room free.
    std::vector<Id> out;
    for (const auto& [scope, cap] : {std::pair{std::optional(address), maxPerAddress_},
                                     std::pair{std::optional<std::uint32_t>(), maxConnections_}}) {
        const Room room = roomIn(scope, cap);
        if (room.free) continue;
        if (!room.giver) return std::nullopt;
        held_.erase(*room.giver);
        out.push_back(*room.giver);
    }
    held_[id] = Slot{address, Stage::Incoming, now, ++admitted_};
    return out;
}

ConnectionSlots::Room ConnectionSlots::roomIn(std::optional<std::uint32_t> address, int cap) const
{
    int count = 0;
    const std::pair<const Id, Slot>* giver = nullptr;
    for (const auto& entry : held_) {
        const Slot& slot = entry.second;
        if (address && slot.address != *address) continue;
        ++count;
        if (slot.stage != Stage::Answering && (!giver || givesWayBefore(slot, giver->second))) giver = &entry;
    }
    if (count < cap) return Room{true, std::nullopt};
    return Room{false, giver ? std::optional(giver->first) : std::nullopt};
}

// Idle before Incoming; within a stage, the longer in it first, then the earlier admitted.
bool ConnectionSlots::givesWayBefore(const Slot& a, const Slot& b)
{
    const auto rank = [](const Slot& s) { return std::tuple(s.stage != Stage::Idle, s.since, s.serial); };
    return rank(a) < rank(b);
}

void ConnectionSlots::setStage(Id id, Stage stage, Clock::time_point now)
{
    const auto it = held_.find(id);
    if (it == held_.end() || it->second.stage == stage) return;
    it->second.stage = stage;
    it->second.since = now;
}

void ConnectionSlots::remove(Id id)
{
    held_.erase(id);
}

std::vector<ConnectionSlots::Id> ConnectionSlots::ids() const
{
    std::vector<Id> out;
    out.reserve(held_.size());
    for (const auto& entry : held_) out.push_back(entry.first);
    return out;
}

} // namespace kv::admission
